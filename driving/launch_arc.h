#pragma once
// The path of a body launched at a speed and an angle above the horizontal, under gravity and without
// drag, in the vertical plane through the launch point heading along world +z (the track).
#include <glm/vec3.hpp>
#include <string>

namespace gf {

struct LaunchArc {
    glm::vec3 offset{0.0f};  // the launch point
    float velocity = 0.0f;   // world units per second
    float radianAngle = 0.0f;
    float g = 9.81f;         // the size of gravity's downward pull

    // Angle in degrees, converted with the single-precision pi / 180.
    static LaunchArc Make(const glm::vec3& offset, float velocity, float angleDegrees, float g);

    // The range on level ground: the point at t = 1 is back at the launch height.
    float MaxDistance() const;
    // The point a fraction t of the way along the range.
    glm::vec3 Point(float t, float maxDistance) const;
};

// Why a path with these settings cannot be drawn, or empty when it can: the formulas divide by the
// speed, the number of segments and gravity.
std::string ArcSettingsProblem(float velocity, int resolution, float g);

} // namespace gf
