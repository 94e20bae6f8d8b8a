#pragma once
// The reward chest screen.
#include "platform/core/component.h"

namespace gf {

class Chest : public Component {
public:
    virtual void Show(bool fromShop) = 0;  // fromShop: the shop opened it
};

} // namespace gf
