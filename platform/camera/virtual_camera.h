#pragma once
// A virtual camera: a pose the camera brain may show. Among the enabled ones the highest priority
// is live. The camera's own transform carries its current (damped) pose.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/camera/main_camera.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf {

struct Lens {
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 600.0f;
};

// A heading in degrees turned by an input value: value += input * maxSpeed * dt (negated when inverted).
struct AxisState {
    float value = 0.0f;           // degrees, kept in [-180, 180)
    float inputAxisValue = 0.0f;  // held until set again
    bool invertInput = false;
    float maxSpeed = 300.0f;      // degrees per second at an input of 1
    void Update(float dt);
};

// Circles the follow target: at heading 0 the camera sits `radius` behind it (−z), `heightOffset` above.
struct OrbitalTransposer {
    AxisState xAxis;
    float radius = 8.0f;
    float heightOffset = 3.0f;
    glm::vec3 Offset() const;  // from the target, in world space
};

class VirtualCamera : public Component {
public:
    enum class Body { Transposer, Orbital };
    // How the follow offset is applied to the target.
    enum class Binding { WorldSpace, LockToTargetWithWorldUp, LockToTarget };

    int priority = 10;
    Lens lens;
    Body body = Body::Transposer;
    Binding binding = Binding::WorldSpace;
    glm::vec3 followOffset{0.0f, 3.0f, -8.0f};
    glm::vec3 lookAtOffset{0.0f};   // world space, from the look-at target
    float positionDamping = 0.0f;   // seconds to close 99% of the gap; 0 snaps
    float rotationDamping = 0.0f;
    OrbitalTransposer orbital;       // used when body is Orbital

    Transform* Follow() const { return follow_.get(); }
    Transform* LookAt() const { return lookAt_.get(); }
    void SetFollow(Transform* target) { follow_.Reset(target); }
    void SetLookAt(Transform* target) { lookAt_.Reset(target); }
    // The orbital body, or nullptr when this camera has none.
    OrbitalTransposer* orbitalBody() { return body == Body::Orbital ? &orbital : nullptr; }

    // The next step puts the camera where its targets want it at once, without damping.
    void Warp() { warp_ = true; }

    // One step of the camera towards where its targets want it; the brain calls it each frame.
    // Without a follow target the position stays; without a look-at target the rotation stays.
    void UpdateCameraState(float dt);
    CameraState State() const;

    uint64_t enableSerial() const { return enableSerial_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 DesiredPosition(const Transform& target) const;

    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    uint64_t enableSerial_ = 0;
    bool warp_ = false;
};

// Rotation whose +z points along dir with y towards up; `fallback` when dir is degenerate.
glm::quat LookRotation(const glm::vec3& dir, const glm::vec3& up, const glm::quat& fallback);
// Fraction of a gap closed in dt when 99% of it closes in `damping` seconds.
float DampFactor(float damping, float dt);

} // namespace gf
