#pragma once
// What an opponent's car and thrown man report to the side that runs the opponents. The enemy
// controller, above them, fills it in.
#include "platform/core/ref.h"

#include <glm/vec3.hpp>

namespace gf {

class OpponentReports {
public:
    // The enemy controller of the scene; empty while there is none.
    static inline Ref<OpponentReports> Instance;

    virtual ~OpponentReports() = default;
    // Opponent numberEnemy's car is at the barrier: throw his man from the catapult point.
    virtual void ManThrow(int numberEnemy, const glm::vec3& catapultPoint, bool isPerfect) = 0;
    // Opponent numberEnemy's man has come to rest in bowling: run him again.
    virtual void Retry(int numberEnemy) = 0;
};

} // namespace gf
