#include "platform/physics/wheel_collider.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/bullet_state.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace gf {

void WheelCollider::OnEnable() { engine().System<PhysicsWorld>().impl().AddWheel(*this); }
void WheelCollider::OnDisable() {
    if (auto* w = engine().FindSystem<PhysicsWorld>()) w->impl().RemoveWheel(*this);
    grounded_ = false;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

float WheelCollider::rpm() const { return angularSpeed_ * 60.0f / glm::two_pi<float>(); }

Rigidbody* WheelCollider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    const glm::quat base = t.rotation();
    const glm::vec3 up = base * glm::vec3(0, 1, 0);
    const float travel = suspensionDistance - compression_;
    position = t.TransformPoint(center) - up * travel;
    rotation = base * glm::angleAxis(glm::radians(steerAngle), glm::vec3(0, 1, 0)) *
               glm::angleAxis(spinAngle_, glm::vec3(1, 0, 0));
}

namespace {
// The mass the body shows to a push along dir at a point.
float EffectiveMass(const btRigidBody& b, const btVector3& rel, const btVector3& dir) {
    const btVector3 rn = rel.cross(dir);
    const float k = b.getInvMass() + (b.getInvInertiaTensorWorld() * rn).dot(rn);
    return k > 1e-9f ? 1.0f / k : 0.0f;
}
} // namespace

void WheelSolver::Apply(PhysicsWorld& world, const std::vector<PhysicsWorld::Impl::WheelLink>& links, float dt) {
    // Grounded wheels per body share the grip that stops sideways sliding.
    auto& grounded = world.impl().wheelGrounded;
    auto& contacts = world.impl().wheelContacts;
    grounded.clear();
    contacts.clear();

    // A car's wheels follow one another in the list: its up axis and mask are worked out once.
    const Rigidbody* lastBody = nullptr;
    glm::vec3 up(0.0f);
    uint32_t mask = 0;
    for (const auto& link : links) {
        WheelCollider& w = *link.wheel;
        Rigidbody* rb = link.body;
        if (!rb || !rb->state().inWorld || !w.isActiveAndEnabled()) { w.grounded_ = false; continue; }
        if (rb != lastBody) {
            lastBody = rb;
            up = rb->rotation() * glm::vec3(0, 1, 0);
            mask = world.CollisionMask(rb->gameObject().layer());
        }
        const Transform& t = w.transform();
        const glm::vec3 mount = t.TransformPoint(w.center);
        const float radius = std::max(w.radius, 1e-3f);
        const float reach = std::max(w.suspensionDistance, 0.0f) + radius;
        RaycastHit hit;
        const bool onGround = CastRay(world, mount, mount - up * reach, mask, false, rb->state().body.get(), hit);
        w.grounded_ = onGround;
        if (!onGround) {
            w.compression_ = 0.0f;
            // A free wheel keeps spinning, driven by its motor and slowed by its brake.
            w.angularSpeed_ *= 0.99f;
            w.spinAngle_ = std::fmod(w.spinAngle_ + w.angularSpeed_ * dt, glm::two_pi<float>());
            continue;
        }
        w.hit_.point = hit.point;
        w.hit_.normal = hit.normal;
        w.hit_.collider = hit.collider;
        contacts.push_back({&w, rb, std::clamp(hit.distance - radius, 0.0f, w.suspensionDistance), up});
        auto it = std::find_if(grounded.begin(), grounded.end(), [&](auto& p) { return p.first == rb; });
        if (it == grounded.end()) grounded.emplace_back(rb, 1);
        else ++it->second;
    }

    for (auto& c : contacts) {
        WheelCollider& w = *c.wheel;
        Rigidbody& rb = *c.body;
        btRigidBody& body = *rb.state().body;
        const int share = std::find_if(grounded.begin(), grounded.end(), [&](auto& p) { return p.first == &rb; })->second;
        const float radius = std::max(w.radius, 1e-3f);

        // Suspension: a spring and damper along the body's up axis.
        const float compression = w.suspensionDistance - c.travel;
        const float rate = (compression - w.compression_) / dt;
        w.compression_ = compression;
        const float load = std::max(0.0f, w.suspensionSpring.spring * compression + w.suspensionSpring.damper * rate);
        w.hit_.force = load;
        const glm::vec3 point = w.hit_.point;
        const btVector3 rel = ToBt(point) - body.getCenterOfMassPosition();
        if (rb.isKinematic()) continue;
        body.activate(true);
        body.applyForce(ToBt(c.up * load), rel);

        // Tyre: directions on the ground plane.
        const glm::vec3 n = w.hit_.normal;
        const glm::quat steer = w.transform().rotation() * glm::angleAxis(glm::radians(w.steerAngle), glm::vec3(0, 1, 0));
        glm::vec3 fwd = steer * glm::vec3(0, 0, 1);
        fwd -= n * glm::dot(fwd, n);
        if (glm::length(fwd) < 1e-4f) continue;
        fwd = glm::normalize(fwd);
        const glm::vec3 side = glm::normalize(glm::cross(n, fwd));
        // Tyre forces act at the height of the centre of mass, so they neither roll nor pitch the body.
        const btVector3 tyreRel = rel + ToBt(c.up) * ToBt(c.up).dot(-rel);
        const glm::vec3 v = ToGlm(body.getVelocityInLocalPoint(tyreRel));
        const float vf = glm::dot(v, fwd), vs = glm::dot(v, side);

        // Forward: motor and brake, limited by grip.
        const float grip = std::max(w.forwardFriction.stiffness, 0.0f) * load;
        float fx = w.motorTorque / radius;
        if (w.brakeTorque > 0.0f && std::abs(vf) > 1e-4f) {
            const float stop = EffectiveMass(body, tyreRel, ToBt(fwd)) * std::abs(vf) / dt / static_cast<float>(share);
            fx -= std::copysign(std::min(w.brakeTorque / radius, stop), vf);
        }
        fx = std::clamp(fx, -grip, grip);
        // Sideways: cancel the slide, limited by grip.
        const float sideGrip = std::max(w.sidewaysFriction.stiffness, 0.0f) * load;
        float fy = -EffectiveMass(body, tyreRel, ToBt(side)) * vs / dt / static_cast<float>(share);
        fy = std::clamp(fy, -sideGrip, sideGrip);
        body.applyForce(ToBt(fwd * fx + side * fy), tyreRel);

        // The visible wheel rolls with the ground.
        w.angularSpeed_ = vf / radius;
        w.spinAngle_ = std::fmod(w.spinAngle_ + w.angularSpeed_ * dt, glm::two_pi<float>());
    }
}

} // namespace gf
