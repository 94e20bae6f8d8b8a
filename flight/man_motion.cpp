/*
 * Pure functions for launch, wall bounce, water skip, drag steering and the stuck test; the only
 * state is the counter the caller passes in.
 */
#include "flight/man_motion.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace gf {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kLaunchScale = 6.81f;  // the game's own throw constant, not the physics gravity
constexpr float kImpulseGain = 1.5f;
}  // namespace

glm::vec3 LaunchImpulse(const glm::vec3& end, const glm::vec3& startPoint, float angleDegrees) {
    const glm::vec3 offset = end - startPoint;
    const float distance = glm::length(offset);
    const glm::vec3 u = distance > 0.0f ? offset / distance : glm::vec3(0.0f);
    const float s = std::sin(angleDegrees * kPi / 180.0f);
    const float k = std::sqrt(kLaunchScale * distance);
    // Level points 100 apart at 30 degrees give k of about 26.1, so about 39.1 forwards and 19.6
    // up. A height difference shortens the horizontal part.
    return {kImpulseGain * k * u.x, kImpulseGain * k * s, kImpulseGain * k * u.z};
}

glm::vec3 WallBounceVelocity(const glm::vec3& headVelocity, const glm::vec3& normal) {
    // Flying straight into a wall at 10 comes back at 9.5.
    return (headVelocity - 2.0f * glm::dot(headVelocity, normal) * normal) * kWallBounceKeep;
}

WaterSkip SkipOffWater(const glm::vec3& v) {
    const float up = v.y / -1.1f;  // falling in turns into rising out
    const float forward = v.z / 1.25f;
    WaterSkip out;
    // He must fall faster than 3.3 and fly forwards faster than 18.75: y -4.4 and z 20 leave as 4
    // and 16.
    out.skips = up > 3.0f && forward > 15.0f;
    out.velocity = {v.x, up, forward};
    return out;
}

bool DragMoves(const glm::vec2& deltaPixels) { return glm::dot(deltaPixels, deltaPixels) > 1.0f; }

glm::vec3 DragPush(const glm::vec2& deltaPixelsUp, float force) {
    // Also keeps a zero vector away from normalize, which would divide by zero.
    if (!DragMoves(deltaPixelsUp)) return glm::vec3(0.0f);
    return force * glm::normalize(glm::vec3(deltaPixelsUp, 0.0f));
}

bool CountStuckSample(int& counter, float forwardSpeed) {
    // Only forward motion counts: drifting sideways or bobbing is still "at rest".
    if (std::fabs(forwardSpeed) > kStuckSpeed) return false;
    // Equality, not >=, so a fourth slow sample returns false and the end is reported once.
    return ++counter == kStuckSamples;
}

} // namespace gf
