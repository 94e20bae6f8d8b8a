/*
 * Sways an object around the pose it had in Awake, with one sine per axis and one for yaw. Each
 * frame starts again from that rest pose, so the offsets do not add up.
 */
#include "platform/camera/camera_drift.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

#include <cmath>

namespace gf {

void CameraDrift::Awake() {
    restPosition_ = transform().position();
    restRotation_ = transform().rotation();
}

void CameraDrift::LateUpdate() {
    if (period <= 0.0f) return;
    const float t = engine().time().ambientTime() * 6.2831853f / period;
    // Unrelated paces on each axis, so the path never reads as a circle.
    const glm::vec3 offset(std::sin(t) * amplitude.x, std::sin(t * 1.7f + 1.1f) * amplitude.y,
                           std::sin(t * 0.6f + 2.3f) * amplitude.z);
    transform().SetPosition(restPosition_ + offset);
    const float yaw = glm::radians(std::sin(t * 0.8f + 0.4f) * yawDegrees);
    // Multiplying on the left turns about the world's y axis, however the rest pose is tilted.
    transform().SetRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * restRotation_);
}

} // namespace gf
