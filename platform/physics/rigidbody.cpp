/*
 * Keeps one Bullet rigid body per component and passes the component's settings on to it. Setters
 * store their value first, then call ApplyMassProps or ApplyDamping, which read it back through
 * the owner reference. Enabling hands the body to the physics world and disabling takes it out,
 * while the pose helpers convert between the object's origin and Bullet's centre of mass. Forces
 * and velocities go straight to the Bullet body, but MovePosition and MoveRotation only record a
 * target.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/bullet_state.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {
// Bullet treats zero mass as static, so SetMass(0) stores 0.0001 instead and the body stays
// dynamic.
constexpr float kMinMass = 1e-4f;

// Bullet damps by v *= (1 - d)^dt; choose d so one fixed step gives v *= 1 / (1 + drag * dt).
float BulletDamping(float drag) {
    if (drag <= 0.0f) return 0.0f;
    const double dt = Time::kFixedDeltaTime;
    const double perStep = 1.0 / (1.0 + drag * dt);
    // With a step of 0.02 s and drag 1, perStep is about 0.98; its 50th power is about 0.37, so d
    // comes out near 0.63.
    return static_cast<float>(std::clamp(1.0 - std::pow(perStep, 1.0 / dt), 0.0, 1.0));
}
} // namespace

// Runs while the owner is still being constructed, so it may keep the reference but must not read
// the owner's settings.
BodyState::BodyState(Rigidbody& o) : owner(o) {
    shape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape.get(), localInertia);
    info.m_friction = 0.6f;
    body = std::make_unique<btRigidBody>(info);
    // The user pointer leads from a Bullet object back to its Rigidbody.
    tag.body = &o;
    body->setUserPointer(&tag);
    body->setSleepingThresholds(0.05f, 0.05f);
}

BodyState::~BodyState() = default;

// Bullet's origin is the centre of mass, so the offset, turned by the body's rotation, is
// subtracted. With comOffset (0, 1, 0) and an unrotated body at height 3, the object stands at
// height 2.
Pose BodyState::ObjectPose() const {
    const btTransform& t = body->getWorldTransform();
    Pose p;
    p.rotation = glm::normalize(ToGlm(t.getRotation()));
    p.position = ToGlm(t.getOrigin()) - p.rotation * comOffset;
    return p;
}

// Inverse of ObjectPose. No scale is applied, so comOffset must already be in world units along
// the object's axes.
void BodyState::SetObjectPose(const Pose& p, bool teleport) {
    btTransform t;
    t.setRotation(ToBt(p.rotation));
    t.setOrigin(ToBt(p.position + p.rotation * comOffset));
    body->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms.
    // Setting both makes a teleport a jump without speed; otherwise the gap remains and counts as
    // motion.
    if (teleport) body->setInterpolationWorldTransform(t);
}

void BodyState::ApplyMassProps() {
    const bool kinematic = owner.isKinematic();
    int flags = body->getCollisionFlags();
    if (kinematic) {
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        // Zero mass marks a Bullet body static; a kinematic one must stay in the moving set.
        body->setCollisionFlags((flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setMassProps(owner.mass(), localInertia);
        body->setCollisionFlags(flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        const uint32_t c = owner.constraints();
        body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                        c & kFreezePositionZ ? 0 : 1));
        body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                         c & kFreezeRotationZ ? 0 : 1));
        // activate() cannot leave DISABLE_DEACTIVATION, so without the forced change a body that
        // was once kinematic would never fall asleep.
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    // setMassProps changes only the local inverse inertia; the world tensor has to be recomputed
    // from it.
    body->updateInertiaTensor();
    if (owner.useGravity() && !kinematic) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(world ? ToBt(world->gravity()) : btVector3(0, -9.81f, 0));
    } else {
        // The flag keeps the Bullet world from writing its own gravity over the zero set here.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
}

void BodyState::ApplyDamping() { body->setDamping(BulletDamping(owner.drag()), BulletDamping(owner.angularDrag())); }

// state_ is built before the other members get their defaults, so the settings are applied only in
// the constructor body.
Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>(*this)) {
    state_->ApplyMassProps();
    state_->ApplyDamping();
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { engine().System<PhysicsWorld>().impl().AddBody(*this); }
void Rigidbody::OnDisable() {
    if (state_->world) state_->world->impl().RemoveBody(*this);
}

void Rigidbody::SetMass(float kg) {
    mass_ = std::max(kg, kMinMass);
    const btCollisionShape* shape = state_->body->getCollisionShape();
    // Inertia must be ready before ApplyMassProps, which passes it on. A body without a real shape
    // gets a stand-by value of a tenth of its mass per axis: 5 kg gives 0.5.
    if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(mass_, state_->localInertia);
    else state_->localInertia = btVector3(1, 1, 1) * (0.1f * mass_);
    state_->ApplyMassProps();
}

void Rigidbody::SetDrag(float v) { drag_ = std::max(v, 0.0f); state_->ApplyDamping(); }
void Rigidbody::SetAngularDrag(float v) { angularDrag_ = std::max(v, 0.0f); state_->ApplyDamping(); }
void Rigidbody::SetUseGravity(bool v) { useGravity_ = v; state_->ApplyMassProps(); }
void Rigidbody::SetConstraints(uint32_t flags) { constraints_ = flags; state_->ApplyMassProps(); }

void Rigidbody::SetIsKinematic(bool v) {
    // Repeating the current value must not reach the lines below, which would stop a moving body.
    if (isKinematic_ == v) return;
    isKinematic_ = v;
    state_->ApplyMassProps();
    // The velocity Bullet derived from kinematic moves is not the body's own.
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    // A body leaving kinematic mode starts from where its transform stands.
    state_->hasWritten = false;
}

glm::vec3 Rigidbody::velocity() const { return ToGlm(state_->body->getLinearVelocity()); }
void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (isKinematic_) return;
    state_->body->setLinearVelocity(ToBt(v));
    // Bullet does not move sleeping bodies, so a nonzero velocity has to wake this one; a zero
    // velocity lets it sleep on.
    if (v != glm::vec3(0.0f)) state_->body->activate(true);
}
glm::vec3 Rigidbody::angularVelocity() const { return ToGlm(state_->body->getAngularVelocity()); }
void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (isKinematic_) return;
    state_->body->setAngularVelocity(ToBt(w));
    if (w != glm::vec3(0.0f)) state_->body->activate(true);
}
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& p) const {
    // The offset is taken from the centre of mass in world axes. Spin (0, 0, 2) at offset (1, 0,
    // 0) adds (0, 2, 0) to the linear velocity.
    const btVector3 rel = ToBt(p) - state_->body->getCenterOfMassPosition();
    return ToGlm(state_->body->getVelocityInLocalPoint(rel));
}

glm::vec3 Rigidbody::centerOfMass() const { return state_->com; }
void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
    state_->comSet = true;
    state_->com = local;
    // Shapes are placed relative to the centre of mass, so moving it makes the built shape stale.
    // Outside a world only the flag is left for later.
    state_->shapeDirty = true;
    if (state_->world) state_->world->impl().RebuildBody(*this);
}
void Rigidbody::ResetCenterOfMass() {
    state_->comSet = false;
    state_->shapeDirty = true;
    if (state_->world) state_->world->impl().RebuildBody(*this);
}
glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (state_->inWorld) return ToGlm(state_->body->getCenterOfMassPosition());
    // Here com is unscaled: (0, 1, 0) on an object scaled by 2 lies two units from its position.
    return transform().position() + transform().rotation() * (state_->com * transform().lossyScale());
}

glm::vec3 Rigidbody::position() const { return state_->inWorld ? state_->ObjectPose().position : transform().position(); }
glm::quat Rigidbody::rotation() const { return state_->inWorld ? state_->ObjectPose().rotation : transform().rotation(); }

void Rigidbody::MovePosition(const glm::vec3& p) {
    // Position and rotation have separate flags, so either can be moved alone. A second call
    // before the target is used replaces the first.
    state_->moveToPosition = true;
    state_->moveTarget.position = p;
}
void Rigidbody::MoveRotation(const glm::quat& r) {
    state_->moveToRotation = true;
    state_->moveTarget.rotation = glm::normalize(r);
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(f)); break;
    // Bullet divides by mass, so multiplying first cancels it: acceleration 3 on 4 kg is force 12.
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(f * mass_)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(f)); break;
    // setLinearVelocity ignores the linear factor, so it is applied by hand to keep frozen axes
    // unaffected.
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(f) * b.getLinearFactor()); break;
    }
}

void Rigidbody::AddRelativeForce(const glm::vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    // The world inertia tensor, built from the local one so frozen axes (zero inverse) stay finite.
    const btMatrix3x3& basis = b.getWorldTransform().getBasis();
    const btMatrix3x3 inertiaWorld = basis.scaled(b.getLocalInertia()) * basis.transpose();
    switch (mode) {
    case ForceMode::Force: b.applyTorque(ToBt(t)); break;
    // Torque is inertia times angular acceleration, so this cancels Bullet's later multiplication
    // by the inverse tensor.
    case ForceMode::Acceleration: b.applyTorque(inertiaWorld * ToBt(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(t) * b.getAngularFactor()); break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& f, const glm::vec3& p, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& b = *state_->body;
    b.activate(true);
    const btVector3 rel = ToBt(p) - b.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: b.applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: b.applyForce(ToBt(f * mass_), rel); break;
    case ForceMode::Impulse: b.applyImpulse(ToBt(f), rel); break;
    // An impulse of velocity times mass changes the centre's velocity by f and also adds the spin
    // from the off-centre hit, which setting the linear velocity would miss.
    case ForceMode::VelocityChange: b.applyImpulse(ToBt(f * mass_), rel); break;
    }
}

void Rigidbody::Sleep() {
    // A kinematic body has to stay in DISABLE_DEACTIVATION, so it cannot be put to sleep.
    if (isKinematic_) return;
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->forceActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    if (!isKinematic_) state_->body->activate(true);
}
bool Rigidbody::IsSleeping() const { return state_->body->getActivationState() == ISLAND_SLEEPING; }

} // namespace gf
