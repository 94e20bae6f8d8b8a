#pragma once
// A simulated body: its own object's pose follows the body after every physics step.
// Colliders on this object and on children (down to the next body) make up its shape.
#include "platform/core/component.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

namespace gf {

// Force and Impulse scale by mass; Acceleration and VelocityChange do not.
// Force and Acceleration act over the next step; Impulse and VelocityChange act at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags; frozen axes are world axes.
enum RigidbodyConstraints : uint32_t {
    kConstraintsNone = 0,
    kFreezePositionX = 1u << 1, kFreezePositionY = 1u << 2, kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4, kFreezeRotationY = 1u << 5, kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

struct BodyState;  // private to the physics implementation

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float kg);  // clamped to a small positive minimum
    // Drag: each step velocity *= 1 / (1 + drag * dt); the same rule for angularDrag.
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    // A kinematic body follows its transform (or MovePosition) and pushes dynamic bodies aside;
    // forces do nothing to it.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    uint32_t constraints() const { return constraints_; }
    void SetConstraints(uint32_t flags);

    // World-space velocities; angular velocity in radians per second.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    // Centre of mass in the object's local space; computed from the colliders until set.
    glm::vec3 centerOfMass() const;
    void SetCenterOfMass(const glm::vec3& local);
    void ResetCenterOfMass();
    glm::vec3 worldCenterOfMass() const;

    // The body's pose (the object's world pose as of the last step or teleport).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Kinematic: moves there during the next step, carrying what it touches.
    // Dynamic: placed there before the next step.
    void MovePosition(const glm::vec3& worldPosition);
    void MoveRotation(const glm::quat& worldRotation);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    BodyState& state() const { return *state_; }  // for the physics implementation only

private:
    std::unique_ptr<BodyState> state_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    uint32_t constraints_ = kConstraintsNone;
};

} // namespace gf
