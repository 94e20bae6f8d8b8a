/*
 * Moves a camera's transform towards a follow target and turns it towards a look-at target, one
 * damped step per call. Enabling registers the camera with the brain, whose tick calls
 * UpdateCameraState and then reads the live camera's pose through State.
 */
#include "platform/camera/virtual_camera.h"

#include "platform/camera/camera_brain.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <cmath>

namespace gf {

void AxisState::Update(float dt) {
    const float dir = invertInput ? -1.0f : 1.0f;
    value += dir * inputAxisValue * maxSpeed * dt;
    // Wraps to [-180, 180): 190 becomes 370, then 10, then -170. fmod keeps the sign of its input,
    // so -190 gives -10 and needs the extra 360 to reach 170.
    value = std::fmod(value + 180.0f, 360.0f);
    if (value < 0.0f) value += 360.0f;
    value -= 180.0f;
}

glm::vec3 OrbitalTransposer::Offset() const {
    const glm::quat heading = glm::angleAxis(glm::radians(xAxis.value), glm::vec3(0, 1, 0));
    return heading * glm::vec3(0.0f, heightOffset, -radius);
}

glm::quat LookRotation(const glm::vec3& dir, const glm::vec3& up, const glm::quat& fallback) {
    if (glm::dot(dir, dir) < 1e-12f) return fallback;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(up, f);
    // Looking straight along `up` gives no sideways axis, so world z stands in for it.
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

float DampFactor(float damping, float dt) {
    if (damping <= 0.0f) return 1.0f;
    if (dt <= 0.0f) return 0.0f;
    // The gap shrinks by the same factor over equal times, whatever the frame rate: with damping
    // 1, a step of 0.5 closes 0.9 of it, and two such steps leave 0.01, as one step of 1 does.
    return 1.0f - std::pow(0.01f, dt / damping);
}

void VirtualCamera::OnEnable() { enableSerial_ = engine().System<CameraBrain>().Add(*this); }

void VirtualCamera::OnDisable() {
    if (auto* brain = engine().FindSystem<CameraBrain>()) brain->Remove(*this);
}

glm::vec3 VirtualCamera::DesiredPosition(const Transform& target) const {
    const glm::vec3 origin = target.position();
    if (body == Body::Orbital) return origin + orbital.Offset();
    switch (binding) {
    case Binding::WorldSpace: return origin + followOffset;
    case Binding::LockToTarget: return origin + target.rotation() * followOffset;
    case Binding::LockToTargetWithWorldUp: {
        const glm::vec3 fwd = target.forward();
        // Uses only the heading of the target's forward direction, so a target that pitches or
        // rolls does not tip the offset.
        const float yaw = std::atan2(fwd.x, fwd.z);
        return origin + glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * followOffset;
    }
    }
    return origin + followOffset;
}

void VirtualCamera::UpdateCameraState(float dt) {
    Transform& self = transform();
    if (body == Body::Orbital) orbital.xAxis.Update(dt);
    const bool warp = warp_;
    warp_ = false;
    if (const Transform* target = follow_.get()) {
        const glm::vec3 pos = self.position();
        self.SetPosition(pos + (DesiredPosition(*target) - pos) * (warp ? 1.0f : DampFactor(positionDamping, dt)));
    }
    if (const Transform* target = lookAt_.get()) {
        const glm::quat rot = self.rotation();
        // The follow step has already moved the camera, so the aim is taken from this frame's
        // position.
        const glm::vec3 aim = target->position() + lookAtOffset - self.position();
        const glm::quat want = LookRotation(aim, glm::vec3(0, 1, 0), rot);
        self.SetRotation(glm::normalize(glm::slerp(rot, want, warp ? 1.0f : DampFactor(rotationDamping, dt))));
    }
}

CameraState VirtualCamera::State() const {
    CameraState s;
    s.position = transform().position();
    s.rotation = transform().rotation();
    s.fieldOfView = lens.fieldOfView;
    s.nearClip = lens.nearClip;
    s.farClip = lens.farClip;
    return s;
}

} // namespace gf
