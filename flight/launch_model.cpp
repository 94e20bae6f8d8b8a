/*
 * Simulates a throw as a single point and searches for the angle that brings it to the target's
 * height. ModelHeightAt steps the flight, ModelAngle bisects on its sign, and CorrectedAngle takes
 * the difference of two such angles.
 */
#include "flight/launch_model.h"

#include "flight/man_motion.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace gf {

namespace {
constexpr float kStep = 0.02f;
constexpr float kMaxFlight = 8.0f;
// Negative, so the search reads a throw that falls short as too low and raises the angle.
constexpr float kFellShort = -1.0e6f;
constexpr float kMinAngle = 0.5f, kMaxAngle = 85.0f;
}  // namespace

float ModelHeightAt(const LaunchModel& model, const glm::vec3& from, const glm::vec3& to, float angleDegrees) {
    glm::vec3 flat = to - from;
    flat.y = 0.0f;
    const float distance = glm::length(flat);
    if (distance <= 0.0f) return kFellShort;
    const glm::vec3 dir = flat / distance;
    glm::vec3 p = from;
    glm::vec3 v = LaunchImpulse(to, from, angleDegrees) * model.gain;
    // Drag as a divisor per step: 1 / (1 + 0.05 * 0.02), about 0.999.
    const float keep = 1.0f / (1.0f + model.drag * kStep);
    float progress = 0.0f;
    for (float t = 0.0f; t < kMaxFlight; t += kStep) {
        v.y -= model.gravity * kStep;
        v *= keep;
        const glm::vec3 q = p + v * kStep;
        const float next = glm::dot(q - from, dir);
        if (next >= distance && next > progress) {
            // Interpolates within the step that crosses the distance; from 9.8 to 10.2 with
            // distance 10, a is 0.5.
            const float a = (distance - progress) / (next - progress);
            return p.y + (q.y - p.y) * a - to.y;
        }
        if (next < progress) return kFellShort;  // heading back: never gets there
        p = q;
        progress = next;
    }
    return kFellShort;
}

float ModelAngle(const LaunchModel& model, const glm::vec3& from, const glm::vec3& to) {
    // A steeper throw flies as fast forwards but longer, so the height there rises with the angle.
    float lo = kMinAngle, hi = kMaxAngle;
    // Outside the range the nearest limit is returned, so the bisection below starts with the
    // answer bracketed.
    if (ModelHeightAt(model, from, to, lo) >= 0.0f) return lo;
    if (ModelHeightAt(model, from, to, hi) < 0.0f) return hi;
    // The 84.5 degree range falls below the tolerance after 20 halvings.
    for (int i = 0; i < 40 && hi - lo > 1.0e-4f; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (ModelHeightAt(model, from, to, mid) < 0.0f) lo = mid;
        else hi = mid;
    }
    return 0.5f * (lo + hi);
}

float CorrectedAngle(const LaunchModel& model, float angle, const glm::vec3& reference, const glm::vec3& from,
                     const glm::vec3& to) {
    if (from == reference) return angle;
    // Only the model's difference is added: if it gives 32 for the new point and 30 for the
    // reference, an angle of 35 becomes 37.
    return angle + ModelAngle(model, from, to) - ModelAngle(model, reference, to);
}

} // namespace gf
