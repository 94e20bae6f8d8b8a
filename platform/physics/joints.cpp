/*
 * Turns the settings of a joint component into a Bullet constraint between its own body and a
 * connected one, or a fixed place in the world. Enabling a joint just registers it with the
 * physics world; the world later calls ParamsOf to notice edited settings and BuildConstraint to
 * make the constraint, and the two sides share the JointState. BuildConstraint takes the bodies'
 * current poses as the joined pose, so the bodies must stand in place before it runs.
 */
#include "platform/physics/joints.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/bullet_state.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace gf {

Joint::Joint() : state_(std::make_unique<JointState>()) { state_->owner = this; }
Joint::~Joint() = default;

void Joint::OnEnable() { engine().System<PhysicsWorld>().impl().AddJoint(*this); }
void Joint::OnDisable() {
    // The world pointer is null once the physics world has been destroyed, so a joint disabled
    // after that has nothing to leave.
    if (state_->world) state_->world->impl().RemoveJoint(*this);
}

bool Joint::isConnected() const { return state_->constraint != nullptr; }
glm::vec3 Joint::connectedAnchor() const { return state_->connectedAnchor; }

float HingeJoint::angle() const {
    auto* hinge = dynamic_cast<btHingeConstraint*>(state().constraint.get());
    return hinge ? glm::degrees(static_cast<float>(hinge->getHingeAngle())) : 0.0f;
}

namespace {

// An orthonormal frame whose first column is `primary` and whose second leans towards `secondary`.
glm::mat3 FrameFrom(glm::vec3 primary, glm::vec3 secondary) {
    // A zero axis falls back to x, since normalizing it would divide by zero.
    if (glm::length(primary) < 1e-6f) primary = {1, 0, 0};
    primary = glm::normalize(primary);
    secondary -= primary * glm::dot(primary, secondary);
    if (glm::length(secondary) < 1e-6f) {
        // The hint was zero or parallel to primary, so a coordinate axis stands in: y, unless
        // primary lies within about 26 degrees of it, then x.
        secondary = std::abs(primary.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        secondary -= primary * glm::dot(primary, secondary);
    }
    secondary = glm::normalize(secondary);
    return glm::mat3(primary, secondary, glm::cross(primary, secondary));
}

btTransform ToBt(const glm::mat3& basis, const glm::vec3& origin) {
    // btMatrix3x3 takes its elements row by row while glm indexes the column first, hence
    // basis[column][row].
    btMatrix3x3 m(basis[0][0], basis[1][0], basis[2][0], basis[0][1], basis[1][1], basis[2][1], basis[0][2],
                  basis[1][2], basis[2][2]);
    return btTransform(m, gf::ToBt(origin));
}

} // namespace

// Flattens the settings into a list of floats that SyncJoints compares with the list kept at the
// last build. The 1 or 2 after the shared values tells a hinge from a ball joint. A new setting
// that BuildConstraint reads belongs here too, or editing it would not reconnect the joint.
JointParams ParamsOf(const Joint& j) {
    JointParams p;
    auto add = [&p](std::initializer_list<float> values) {
        for (float v : values) p.values[static_cast<size_t>(p.count++)] = v;
    };
    add({j.anchor.x, j.anchor.y, j.anchor.z, j.axis.x, j.axis.y, j.axis.z, j.enableCollision ? 1.0f : 0.0f});
    if (auto* h = j.state().hinge) {
        add({1.0f, h->useLimits ? 1.0f : 0.0f, h->limits.min, h->limits.max});
    } else if (auto* c = j.state().character) {
        add({2.0f, c->swingAxis.x, c->swingAxis.y, c->swingAxis.z, c->lowTwistLimit, c->highTwistLimit,
             c->swing1Limit, c->swing2Limit});
    }
    return p;
}

std::unique_ptr<btTypedConstraint> BuildConstraint(Joint& j, JointState& st) {
    Rigidbody* a = st.bodyA;
    Rigidbody* b = st.bodyB;
    if (!a) return nullptr;
    BodyState& sa = a->state();
    const Transform& ta = j.transform();
    const glm::vec3 scale = ta.lossyScale();
    const glm::vec3 anchorWorld = ta.TransformPoint(j.anchor);

    // The joint frame in world space: the twist (or hinge) axis first.
    const glm::quat rotA = ta.rotation();
    glm::mat3 local;
    const auto* cj = dynamic_cast<const CharacterJoint*>(&j);
    if (cj) {
        // Twist about x, swing1 (Bullet's z) about swingAxis, swing2 (Bullet's y) about their normal.
        const glm::vec3 x = glm::normalize(glm::length(j.axis) > 1e-6f ? j.axis : glm::vec3(1, 0, 0));
        glm::mat3 f = FrameFrom(x, glm::cross(cj->swingAxis, x));
        local = f;
    } else {
        // Bullet hinges turn about the frame's z axis.
        const glm::mat3 f = FrameFrom(j.axis, glm::vec3(0, 1, 0));
        // A cyclic shift of the columns puts the hinge axis on z and keeps the frame right-handed.
        local = glm::mat3(f[1], f[2], f[0]);
    }
    const glm::mat3 worldBasis = glm::mat3_cast(rotA) * local;

    // Frames relative to each Bullet body (centre of mass, no scale).
    const btTransform worldFrame = ToBt(worldBasis, anchorWorld);
    const btTransform frameA = sa.body->getWorldTransform().inverse() * worldFrame;
    (void)scale;
    // Without a connected body the second frame stays in world space.
    btTransform frameB = b ? b->state().body->getWorldTransform().inverse() * worldFrame : worldFrame;
    st.connectedAnchor = b ? glm::vec3(glm::inverse(b->transform().localToWorldMatrix()) * glm::vec4(anchorWorld, 1.0f))
                           : anchorWorld;

    if (cj) {
        const float low = glm::radians(std::min(cj->lowTwistLimit, cj->highTwistLimit));
        const float high = glm::radians(std::max(cj->lowTwistLimit, cj->highTwistLimit));
        // Bullet's twist limit is symmetric: turn the connected frame to the middle of the range.
        const float mid = 0.5f * (low + high);
        const float span = std::max(0.5f * (high - low), 0.01f);
        btTransform twist;
        twist.setIdentity();
        twist.setRotation(btQuaternion(btVector3(1, 0, 0), -mid));
        frameB = frameB * twist;
        std::unique_ptr<btConeTwistConstraint> c;
        if (b) c = std::make_unique<btConeTwistConstraint>(*sa.body, *b->state().body, frameA, frameB);
        else c = std::make_unique<btConeTwistConstraint>(*sa.body, frameA);
        // The floor of 0.01 radian, about 0.57 degrees, keeps a zero limit from giving a zero
        // span.
        const float s1 = std::max(glm::radians(std::abs(cj->swing1Limit)), 0.01f);
        const float s2 = std::max(glm::radians(std::abs(cj->swing2Limit)), 0.01f);
        c->setLimit(s1, s2, span, 0.9f, 0.3f, 1.0f);
        return c;
    }
    std::unique_ptr<btHingeConstraint> h;
    if (b) h = std::make_unique<btHingeConstraint>(*sa.body, *b->state().body, frameA, frameB);
    else h = std::make_unique<btHingeConstraint>(*sa.body, frameA);
    if (auto* hj = dynamic_cast<const HingeJoint*>(&j); hj && hj->useLimits) {
        // The limits may be given in either order; the smaller one becomes the lower bound.
        const float lo = glm::radians(std::min(hj->limits.min, hj->limits.max));
        const float hi = glm::radians(std::max(hj->limits.min, hj->limits.max));
        h->setLimit(lo, hi, 0.9f, 0.3f, 1.0f);
    }
    return h;
}

} // namespace gf
