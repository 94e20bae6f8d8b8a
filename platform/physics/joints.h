#pragma once
// Joints between this object's Rigidbody and connectedBody (or the world when empty).
// Anchor and axes are in this object's local space; the connected side is taken from the poses
// when the joint connects. Fields may be changed at any time: the joint reconnects.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/glm.hpp>
#include <memory>

namespace gf {

class Rigidbody;
struct JointState;  // private to the physics implementation

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    bool enableCollision = false;  // between the two joined bodies

    bool isConnected() const;
    // The anchor in connectedBody's local space (world space without one), as connected.
    glm::vec3 connectedAnchor() const;

    void OnEnable() override;
    void OnDisable() override;

    JointState& state() const { return *state_; }  // for the physics implementation only

private:
    std::unique_ptr<JointState> state_;
};

struct JointLimits {
    float min = 0.0f;  // degrees
    float max = 0.0f;
    bool operator==(const JointLimits&) const = default;
};

// One rotational degree of freedom about axis.
class HingeJoint : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;
    float angle() const;  // degrees from the pose at connection
};

// A ball joint with limits: twist about axis, swing about swingAxis and about their normal.
class CharacterJoint : public Joint {
public:
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwistLimit = -20.0f;  // degrees
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;     // about swingAxis
    float swing2Limit = 40.0f;     // about axis x swingAxis
};

} // namespace gf
