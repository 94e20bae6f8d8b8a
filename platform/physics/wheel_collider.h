#pragma once
// A raycast wheel on a child of a car body: suspension along the body's down axis, tyre forces
// at the contact point. The visible wheel copies GetWorldPose each step.
#include "platform/core/component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf {

class Rigidbody;
class Collider;

struct JointSpring {
    float spring = 35000.0f;  // newtons per unit of compression
    float damper = 4500.0f;   // newtons per unit per second
};

// Grip: the tyre force is at most stiffness times the wheel's load.
struct WheelFrictionCurve {
    float stiffness = 1.0f;
};

struct WheelHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float force = 0.0f;  // suspension force, newtons
    Collider* collider = nullptr;
};

class WheelCollider : public Component {
public:
    glm::vec3 center{0.0f};        // mount point in the wheel object's local space
    float radius = 0.5f;
    float suspensionDistance = 0.3f;  // travel below the mount point
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    float motorTorque = 0.0f;  // newton metres, positive drives forward
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;   // degrees about the body's up axis

    bool isGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    float rpm() const;
    Rigidbody* attachedRigidbody() const;
    // World pose of the visible wheel: suspension, steering and spin applied.
    void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class WheelSolver;
    bool grounded_ = false;
    WheelHit hit_;
    float compression_ = 0.0f;     // 0 = fully extended
    float spinAngle_ = 0.0f;       // radians
    float angularSpeed_ = 0.0f;    // radians per second
};

} // namespace gf
