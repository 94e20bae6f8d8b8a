#pragma once
// A 2D body in the world x/y plane; after each step it sets its object's x, y and rotation about z.
// Angles are degrees and angular velocities degrees per second.
#include "platform/core/component.h"

#include <glm/glm.hpp>
#include <memory>

namespace gf {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

struct Body2DState;  // private to the 2D physics implementation

class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    // Switched off, the body stands where it is: no motion, no contacts, its joints idle.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool value);
    float mass() const { return mass_; }
    void SetMass(float kg);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float value);
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);

    glm::vec2 position() const;
    float rotation() const;  // degrees
    glm::vec2 velocity() const;
    void SetVelocity(const glm::vec2& v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degPerSecond);

    void AddForce(const glm::vec2& force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    void OnEnable() override;
    void OnDisable() override;

    Body2DState& state() const { return *state_; }  // for the 2D physics implementation only

private:
    std::unique_ptr<Body2DState> state_;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
};

} // namespace gf
