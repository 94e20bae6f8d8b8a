#pragma once
// Short messages over the play view that the match pieces ask for. The screens, above the driving
// code, fill it in and publish themselves here.
#include "platform/core/ref.h"

namespace gf {

class MatchCallouts {
public:
    // The screens of the scene; empty while there are none.
    static inline Ref<MatchCallouts> Instance;

    virtual ~MatchCallouts() = default;
    // The player's man can no longer reach a mark (the match is still decided by the usual rules).
    virtual void PlayerMissed() = 0;
};

} // namespace gf
