/*
 * Computes a drag-free launch path in closed form: MaxDistance gives the level range, and Point
 * turns a fraction of it into a position. ArcSettingsProblem is the check to make first.
 */
#include "driving/launch_arc.h"

#include <cmath>

namespace gf {

LaunchArc LaunchArc::Make(const glm::vec3& offset, float velocity, float angleDegrees, float g) {
    LaunchArc arc;
    arc.offset = offset;
    arc.velocity = velocity;
    arc.radianAngle = angleDegrees * 0.017453292f;
    arc.g = g;
    return arc;
}

float LaunchArc::MaxDistance() const { return velocity * velocity * std::sin(2.0f * radianAngle) / g; }

glm::vec3 LaunchArc::Point(float t, float maxDistance) const {
    const float x = t * maxDistance;
    const float v = velocity;
    const float c = std::cos(radianAngle);
    // With speed 10, 45° and g 10 the range is 10; t = 0.5 gives x = 5 and height 5 - 250 / 100 =
    // 2.5.
    const float height = x * std::tan(radianAngle) + x * (x * g) / (v * (v * -2.0f) * c * c);
    return {offset.x, offset.y + height, offset.z + x};
}

std::string ArcSettingsProblem(float velocity, int resolution, float g) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(velocity > 0.0f)) return "launch speed " + std::to_string(velocity) + " is not above 0";
    if (resolution < 1) return std::to_string(resolution) + " segments are fewer than 1";
    if (!(g > 0.0f)) return "gravity " + std::to_string(g) + " pulls nowhere";
    return {};
}

} // namespace gf
