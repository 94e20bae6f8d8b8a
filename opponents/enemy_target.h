#pragma once
// The level's target marker: the aim point and launch angle, exact or with a random spread.
#include "driving/launch_target.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/vec3.hpp>

namespace gf {

class EnemyTarget : public Component, public LaunchTarget {
public:
    // The live marker; empty while no level is placed.
    static Ref<EnemyTarget> Instance;

    glm::vec3 maxRandom{0.0f};  // full size of the spread box, centred on the marker
    float angle = 0.0f;         // launch angle of a perfect throw, degrees

    void Awake() override;

    glm::vec3 ReturnPerfectPoint() const;
    // Drawn x, then y, then z, each inside its side of the box (ends included).
    glm::vec3 ReturnRandomPoint() override;
    // Up to 1.5 degrees below and 2.5 above the level's angle.
    float ReturnRandomAngle() override;

    static constexpr float ANGLEBELOW = 1.5f;
    static constexpr float ANGLEABOVE = 2.5f;
};

} // namespace gf
