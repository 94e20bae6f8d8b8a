#pragma once
// The row of slots that counts the wins toward the next bonus level.
#include "platform/core/component.h"

namespace gf {

class BonusBar : public Component {
public:
    virtual void UpdateBar(int curBonusCounter) = 0;  // lights that many slots
};

} // namespace gf
