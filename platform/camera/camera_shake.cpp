/*
 * Adds a fading offset to the main camera's position after the frame's late updates. Shake sets
 * strength and length, and AfterLateUpdate counts the time down.
 */
#include "platform/camera/camera_shake.h"

#include <cmath>

namespace gf {

void CameraShake::Shake(float amplitude, float seconds) {
    if (seconds <= 0.0f || amplitude <= 0.0f) return;
    // The running shake's present strength: amplitude 2 with a quarter of its time left counts as
    // 0.5, so a new shake of 0.4 is ignored.
    const float now = left_ > 0.0f ? amplitude_ * left_ / length_ : 0.0f;
    if (amplitude < now) return;
    amplitude_ = amplitude;
    length_ = left_ = seconds;
}

void CameraShake::AfterLateUpdate() {
    lastOffset_ = glm::vec3(0.0f);
    if (left_ <= 0.0f) return;
    const float dt = engine_.time().deltaTime();
    left_ = std::max(0.0f, left_ - dt);
    phase_ += dt;
    const float fade = left_ / length_;
    CameraState& cam = engine_.System<MainCamera>().state;
    // Two unrelated quick waves, so the shudder does not read as a swing.
    const float x = std::sin(phase_ * 71.0f) * 0.7f + std::sin(phase_ * 113.0f) * 0.3f;
    const float y = std::sin(phase_ * 89.0f + 1.3f) * 0.6f + std::sin(phase_ * 131.0f) * 0.4f;
    lastOffset_ = (cam.rotation * glm::vec3(x, y, 0.0f)) * amplitude_ * fade;
    cam.position += lastOffset_;
}

} // namespace gf
