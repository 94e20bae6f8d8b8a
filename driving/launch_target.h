#pragma once
// The level's target as the player's launch sees it. The target marker of the opponents' side,
// above the driving code, fills it in.
#include "platform/core/ref.h"

#include <glm/vec3.hpp>

namespace gf {

class LaunchTarget {
public:
    // The live marker; empty while no level is placed.
    static inline Ref<LaunchTarget> Instance;

    virtual ~LaunchTarget() = default;
    virtual glm::vec3 ReturnRandomPoint() = 0;
    virtual float ReturnRandomAngle() = 0;
};

} // namespace gf
