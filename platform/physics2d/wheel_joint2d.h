#pragma once
// A wheel joint: connectedBody turns freely about the anchor on a sprung axle, optionally driven
// by a motor. The joint belongs to this object's Rigidbody2D (or the static world without one).
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/glm.hpp>
#include <memory>

namespace gf {

class Rigidbody2D;
struct Joint2DState;  // private to the 2D physics implementation

// Handed to the joint as a whole; speed in degrees per second, torque in newton metres.
struct JointMotor2D {
    float motorSpeed = 0.0f;
    float maxMotorTorque = 10000.0f;
    bool operator==(const JointMotor2D&) const = default;
};

struct JointSuspension2D {
    float dampingRatio = 0.7f;
    float frequency = 2.0f;  // hertz; 0 makes the axle rigid
    float angle = 90.0f;     // degrees of the axle direction in this body's space
    bool operator==(const JointSuspension2D&) const = default;
};

class WheelJoint2D : public Component {
public:
    WheelJoint2D();
    ~WheelJoint2D() override;

    Ref<Rigidbody2D> connectedBody;
    glm::vec2 anchor{0.0f};  // in this object's local x/y
    JointSuspension2D suspension;
    bool enableCollision = false;

    // The motor turns the wheel only while useMotor is on.
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool value);
    JointMotor2D motor() const { return motor_; }
    void SetMotor(const JointMotor2D& m);

    float jointSpeed() const;  // degrees per second of connectedBody relative to this body
    bool isConnected() const;

    void OnEnable() override;
    void OnDisable() override;

    Joint2DState& state() const { return *state_; }  // for the 2D physics implementation only

private:
    std::unique_ptr<Joint2DState> state_;
    bool useMotor_ = false;
    JointMotor2D motor_;
};

} // namespace gf
