#pragma once
// The player's thrown man.
#include "platform/core/component.h"

namespace gf {

class ManController : public Component {
public:
    virtual void StopFixStackRigidbody() = 0;  // cancels the pending 30-second backstop
};

} // namespace gf
