// The 2D world on Box2D: bodies, fixtures and wheel joints behind the engine's 2D components.
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics2d/collider2d.h"
#include "platform/physics2d/physics2d_world.h"
#include "platform/physics2d/rigidbody2d.h"
#include "platform/physics2d/wheel_joint2d.h"

#include <box2d/box2d.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gf {

// Ties a Rigidbody2D to its b2Body. world and body are set together in OnEnable and cleared
// together in OnDisable or the world's destructor, so a null world means the component is not
// registered.
struct Body2DState {
    explicit Body2DState(Rigidbody2D& o) : owner(o) {}
    Rigidbody2D& owner;
    Physics2DWorld* world = nullptr;
    b2Body* body = nullptr;
    // Filled by Resolve, not owned. OnDisable walks it to drop the fixtures before the body goes.
    std::vector<Collider2D*> colliders;
    // Set when the fixtures, the type or the mass change; the last pass of Rebuild clears it.
    bool massDirty = true;
    glm::quat base{1.0f, 0.0f, 0.0f, 0.0f};  // the object's tilt out of the plane, kept as it was
    // The pose last exchanged with Box2D. Rebuild takes a transform that differs from it as moved
    // by hand.
    glm::vec3 writtenPosition{0.0f};
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// A collider's fixtures sit either on the b2Body of its Rigidbody2D or on a static holder of its
// own. The built fields record what the fixtures were made from, so Rebuild can tell when they are
// out of date.
struct Collider2DState {
    explicit Collider2DState(Collider2D& o) : owner(o) {}
    Collider2D& owner;
    Physics2DWorld* world = nullptr;
    Rigidbody2D* body = nullptr;
    b2Body* holder = nullptr;  // the static body of a collider without a Rigidbody2D
    // The body that carries the fixtures now. It is kept apart from body because Resolve may
    // already have assigned a new owner while the old fixtures still wait to be destroyed.
    b2Body* fixtureBody = nullptr;
    std::vector<b2Fixture*> fixtures;
    Shape2DDesc built;
    float builtFriction = -1.0f, builtBounce = -1.0f;
    glm::mat4 builtPlacement{0.0f};
    bool dirty = true;
    // Never reset, so a collider logs a bad shape once rather than at each rebuild.
    bool warned = false;
};

// bodyA and bodyB are the ends the joint was built with. A null bodyA beside a live joint means it
// hangs on the world's ground body.
struct Joint2DState {
    explicit Joint2DState(WheelJoint2D& o) : owner(o) {}
    WheelJoint2D& owner;
    Physics2DWorld* world = nullptr;
    b2WheelJoint* joint = nullptr;
    Rigidbody2D* bodyA = nullptr;
    Rigidbody2D* bodyB = nullptr;
    // The settings baked into the joint when it was created; SyncJoints rebuilds the joint when
    // they differ. Motor settings are left out because they can change on a live joint.
    std::vector<float> builtParams;
    bool lostBody = false;
};

// Owns the b2World and lists the enabled components as plain pointers. OnEnable adds a component
// and OnDisable must remove it, or the lists would dangle.
struct Physics2DWorld::Impl {
    explicit Impl(Physics2DWorld& o) : owner(o) {
        // A default b2BodyDef is a static body at the origin, so ground's local space equals world
        // space.
        b2BodyDef def;
        ground = world.CreateBody(&def);
    }
    Physics2DWorld& owner;
    b2World world{b2Vec2(0.0f, -9.81f)};
    b2Body* ground = nullptr;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::vector<WheelJoint2D*> joints;
    // Asks the next Sync to work out again which body each collider belongs to.
    bool topologyDirty = true;

    // fixtures is empty whenever fixtureBody is null, so the loop never follows a null pointer.
    // Destroying a fixture makes Box2D recompute the body's mass from density, hence massDirty to
    // bring the configured mass back.
    void DropFixtures(Collider2DState& s) {
        for (auto* f : s.fixtures) s.fixtureBody->DestroyFixture(f);
        s.fixtures.clear();
        if (s.fixtureBody && s.body && s.fixtureBody == s.body->state().body) s.body->state().massDirty = true;
        s.fixtureBody = nullptr;
    }
    // Must run before either joined b2Body is destroyed, because Box2D frees a body's joints with
    // it and s.joint would dangle. Does no harm when there is no joint.
    void DropJoint(Joint2DState& s) {
        if (s.joint) world.DestroyJoint(s.joint);
        s.joint = nullptr;
        s.bodyA = s.bodyB = nullptr;
    }
    void Resolve();
    void Rebuild();
    void SyncJoints();
};

namespace {

constexpr float kToRad = 0.017453292519943295f;
constexpr float kToDeg = 57.29577951308232f;

b2Vec2 ToB2(const glm::vec2& v) { return {v.x, v.y}; }
glm::vec2 ToGlm(const b2Vec2& v) { return {v.x, v.y}; }

// Placement of the collider in its body's frame (or the world for static colliders).
glm::mat4 Placement(const Transform& collider, const Transform* body) {
    // The walk stops below the body, whose position and turn the b2Body carries itself, so moving
    // a body leaves the placement unchanged. With no body it runs to the root and yields a world
    // matrix.
    glm::mat4 m(1.0f);
    for (const Transform* t = &collider; t && t != body; t = t->parent()) m = t->localMatrix() * m;
    // A b2Body has no scale, so the body's scale is baked into the shape: a child at x = 2 under a
    // body scaled by 3 lands at x = 6.
    if (body) m = glm::scale(glm::mat4(1.0f), body->lossyScale()) * m;
    return m;
}

// The object's turn about z, and the rest of its rotation.
void SplitRotation(const glm::quat& q, float& angleDeg, glm::quat& base) {
    // PhysicsStep joins the parts again as base times the turn about z. Euler angles (30, 0, 90)
    // give an angle of 90 and a base that keeps the tilt of 30.
    const glm::vec3 e = QuatToEuler(q);
    angleDeg = e.z;
    base = EulerToQuat({e.x, e.y, 0.0f});
}

// The search starts at the object itself. Bodies not registered with this world are passed over,
// so a collider under a disabled body goes to the next one up, or becomes static.
Rigidbody2D* NearestBody2D(const Transform& from, const Physics2DWorld& w) {
    for (const Transform* t = &from; t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->state().world == &w) return rb;
    return nullptr;
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    }
    // Reached only by a value outside the enumerators.
    return b2_dynamicBody;
}

} // namespace

// ---------------------------------------------------------------- world

Physics2DWorld::Physics2DWorld(Engine&) : impl_(std::make_unique<Impl>(*this)) {}

// Detaches the registered components while the lists still exist. With world null, a later
// OnDisable returns early instead of touching freed Box2D objects.
Physics2DWorld::~Physics2DWorld() {
    for (auto* b : impl_->bodies) { b->state().world = nullptr; b->state().body = nullptr; }
    for (auto* c : impl_->colliders) {
        c->state().world = nullptr;
        c->state().fixtures.clear();
        c->state().holder = c->state().fixtureBody = nullptr;
    }
    for (auto* j : impl_->joints) { j->state().world = nullptr; j->state().joint = nullptr; }
    impl_.reset();  // b2World frees every body, fixture and joint
}

glm::vec2 Physics2DWorld::gravity() const { return ToGlm(impl_->world.GetGravity()); }
void Physics2DWorld::SetGravity(const glm::vec2& g) { impl_->world.SetGravity(ToB2(g)); }

// The order matters: Rebuild needs the owners found by Resolve, and SyncJoints needs the body
// poses and masses that Rebuild has just set.
void Physics2DWorld::Sync() {
    Impl& m = *impl_;
    if (m.topologyDirty) m.Resolve();
    m.Rebuild();
    m.SyncJoints();
}

void Physics2DWorld::PhysicsStep(float dt) {
    Sync();
    Impl& m = *impl_;
    // 8 velocity and 3 position iterations.
    m.world.Step(dt, 8, 3);
    for (auto* rb : m.bodies) {
        Body2DState& s = rb->state();
        // The solver does not move disabled or static bodies, so their transforms stay as they
        // are.
        if (!s.body || !s.body->IsEnabled() || s.body->GetType() == b2_staticBody) continue;
        Transform& t = rb->transform();
        // The written pose is still the one from before this step; it must be saved before it is
        // overwritten below.
        t.previousStep.position = s.writtenPosition;
        t.previousStep.rotation = s.writtenRotation;
        t.previousStep.valid = true;
        const glm::vec2 p = ToGlm(s.body->GetPosition());
        // Box2D knows nothing of depth, so the object keeps its own z.
        t.SetPosition({p.x, p.y, t.position().z});
        t.SetRotation(s.base * glm::angleAxis(s.body->GetAngle(), glm::vec3(0, 0, 1)));
        // Read back from the transform rather than from p, so rounding inside the transform does
        // not look like a hand move at the next Rebuild.
        s.writtenPosition = t.position();
        s.writtenRotation = t.rotation();
    }
}

// Bodies leave the world when disabled; a joint still holding one on this object lets go.
void Physics2DWorld::OnObjectDestroyed(GameObject& obj) {
    for (auto* j : impl_->joints) {
        Joint2DState& s = j->state();
        if (s.joint && s.bodyB && &s.bodyB->gameObject() == &obj) {
            s.lostBody = true;
            impl_->DropJoint(s);
        }
    }
}

// Builds the body lists afresh. A collider is marked dirty only if its owner changed, so the
// others keep their fixtures.
void Physics2DWorld::Impl::Resolve() {
    topologyDirty = false;
    for (auto* b : bodies) b->state().colliders.clear();
    for (auto* c : colliders) {
        Collider2DState& s = c->state();
        Rigidbody2D* rb = NearestBody2D(c->transform(), owner);
        if (rb != s.body) s.dirty = true;
        s.body = rb;
        if (rb) rb->state().colliders.push_back(c);
    }
}

// Works in three passes: bodies, colliders, masses. Masses come last because adding or removing
// fixtures makes Box2D recompute them from density.
void Physics2DWorld::Impl::Rebuild() {
    // Bodies first: a hand-moved object puts its body there.
    for (auto* rb : bodies) {
        Body2DState& s = rb->state();
        if (!s.body) continue;
        Transform& t = rb->transform();
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        // The dot product is taken as absolute because q and -q are the same rotation. Its limit
        // corresponds to a turn of about 0.16 degrees.
        if (glm::length(p - s.writtenPosition) > 1e-5f || std::abs(glm::dot(q, s.writtenRotation)) < 1.0f - 1e-6f) {
            float angle;
            SplitRotation(q, angle, s.base);
            s.body->SetTransform(b2Vec2(p.x, p.y), angle * kToRad);
            // A sleeping body would otherwise hang at its new place without falling or colliding.
            s.body->SetAwake(true);
            s.writtenPosition = p;
            s.writtenRotation = q;
            // The pose before a jump does not belong to the motion that follows.
            t.previousStep.valid = false;
        }
    }
    for (auto* c : colliders) {
        Collider2DState& s = c->state();
        const Shape2DDesc d = c->Describe();
        const Transform* bodyT = s.body ? &s.body->transform() : nullptr;
        const glm::mat4 place = Placement(c->transform(), bodyT);
        // A static collider's placement is its world matrix, so moving its object rebuilds the
        // fixtures; one on a body is rebuilt only when it shifts relative to that body or the
        // scale changes.
        const bool changed = s.dirty || !(d == s.built) || !NearlyEqual(place, s.builtPlacement);
        if (changed) {
            DropFixtures(s);
            // The holder stays at the origin, so world coordinates can be used directly as its
            // local ones.
            if (!s.body && !s.holder) {
                b2BodyDef def;
                s.holder = world.CreateBody(&def);
            }
            // The collider has gained a Rigidbody2D. Its fixtures were dropped above, so the
            // holder is empty by now.
            if (s.body && s.holder) {
                world.DestroyBody(s.holder);
                s.holder = nullptr;
            }
            s.fixtureBody = s.body ? s.body->state().body : s.holder;
            s.built = d;
            s.builtPlacement = place;
            s.dirty = false;
            // Makes the friction check further down run for the new fixtures and record their
            // values.
            s.builtFriction = s.builtBounce = -1.0f;
            // The offset is added before the placement, so it scales and turns with the object.
            // With a scale of 2, corner (1, 0.5) and offset (1, 0) give (4, 1).
            auto at = [&](glm::vec2 v) { return ToB2(glm::vec2(place * glm::vec4(v + d.offset, 0.0f, 1.0f))); };
            std::vector<std::unique_ptr<b2Shape>> shapes;
            if (d.kind == Shape2DDesc::Kind::Circle) {
                auto circle = std::make_unique<b2CircleShape>();
                circle->m_p = at({0.0f, 0.0f});
                // Column lengths give the scale whatever the rotation. A circle cannot become an
                // ellipse, so the larger axis wins: radius 0.5 at scale (2, 3) becomes 1.5.
                const float sx = glm::length(glm::vec3(place[0])), sy = glm::length(glm::vec3(place[1]));
                circle->m_radius = std::max(std::abs(d.radius) * std::max(sx, sy), 1e-3f);
                shapes.push_back(std::move(circle));
            } else {
                std::vector<glm::vec2> pts = d.points;
                if (d.kind == Shape2DDesc::Kind::Box) {
                    // A negative size gives the same box as a positive one. From here on a box
                    // takes the polygon path, checks included.
                    const glm::vec2 h = glm::abs(d.size) * 0.5f;
                    pts = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
                }
                std::vector<b2Vec2> verts;
                for (auto& v : pts) verts.push_back(at(v));
                auto poly = std::make_unique<b2PolygonShape>();
                // Box2D rejects degenerate or oversized polygons; check before handing them over.
                bool ok = verts.size() >= 3 && verts.size() <= b2_maxPolygonVertices;
                if (ok) {
                    // The shoelace sum gives twice the signed area, 2 for a unit square. A
                    // mirrored placement turns the winding round, so the test uses the absolute
                    // value.
                    float area2 = 0.0f;
                    for (size_t i = 0; i < verts.size(); ++i) {
                        const b2Vec2& a = verts[i];
                        const b2Vec2& b = verts[(i + 1) % verts.size()];
                        area2 += a.x * b.y - a.y * b.x;
                    }
                    ok = std::abs(area2) > 1e-6f;
                    // Box2D welds points closer than half its linear slop, so they are counted the
                    // same way here; 0.25 times the slop squared is that distance squared.
                    int distinct = 0;
                    for (size_t i = 0; i < verts.size(); ++i) {
                        bool unique = true;
                        for (size_t k = 0; k < i; ++k)
                            if (b2DistanceSquared(verts[i], verts[k]) < 0.25f * b2_linearSlop * b2_linearSlop) unique = false;
                        distinct += unique ? 1 : 0;
                    }
                    ok = ok && distinct >= 3;
                }
                if (ok) poly->Set(verts.data(), static_cast<int>(verts.size()));
                if (ok) shapes.push_back(std::move(poly));
                else if (!s.warned) {
                    // dirty is already false, so the collider stays without fixtures until a later
                    // change triggers another rebuild.
                    s.warned = true;
                    Log::Warn("2D collider on '" + c->gameObject().name + "': shape needs 3 to 8 points enclosing an area; that shape is left out");
                }
            }
            for (auto& shape : shapes) {
                b2FixtureDef fd;
                fd.shape = shape.get();
                // Density 1 makes each fixture's mass equal its area; the mass pass below scales
                // the total to the Rigidbody2D's mass.
                fd.density = 1.0f;
                fd.friction = std::max(c->friction, 0.0f);
                fd.restitution = std::max(c->bounciness, 0.0f);
                fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
                // CreateFixture clones the shape, so the unique_ptrs may let go of theirs
                // afterwards.
                s.fixtures.push_back(s.fixtureBody->CreateFixture(&fd));
            }
            if (s.body) s.body->state().massDirty = true;
        }
        // Surface values can be set on live fixtures, so a change here needs no rebuild.
        if (c->friction != s.builtFriction || c->bounciness != s.builtBounce) {
            s.builtFriction = c->friction;
            s.builtBounce = c->bounciness;
            for (auto* f : s.fixtures) {
                f->SetFriction(std::max(c->friction, 0.0f));
                f->SetRestitution(std::max(c->bounciness, 0.0f));
            }
        }
    }
    for (auto* rb : bodies) {
        Body2DState& s = rb->state();
        if (!s.body || !s.massDirty) continue;
        s.massDirty = false;
        // Static and kinematic bodies have no mass in Box2D. SetBodyType marks the mass dirty
        // again if the type changes later.
        if (s.body->GetType() != b2_dynamicBody) continue;
        s.body->ResetMassData();
        b2MassData md;
        s.body->GetMassData(&md);
        const float m = std::max(rb->mass(), 1e-4f);
        if (md.mass > 1e-9f) {
            // Inertia grows in proportion to mass: fixtures weighing 2 on a body set to 10 have
            // theirs multiplied by 5. This must come before md.mass is overwritten.
            md.I *= m / md.mass;
        } else {
            // With no mass from fixtures there is nothing to scale, so the inertia is a tenth of
            // the mass, 0.5 for a mass of 5, and a torque can still turn the body.
            md.center = b2Vec2(0.0f, 0.0f);
            md.I = 0.1f * m;
        }
        md.mass = m;
        s.body->SetMassData(&md);
    }
}

// Finds both ends afresh for each joint, drops a joint whose ends or settings changed, creates a
// missing one and then applies the motor.
void Physics2DWorld::Impl::SyncJoints() {
    for (auto* j : joints) {
        Joint2DState& s = j->state();
        Rigidbody2D* a = j->GetComponent<Rigidbody2D>();
        // A body outside this world counts as absent, and the joint then attaches to ground.
        if (a && (a->state().world != &owner || !a->state().body)) a = nullptr;
        Rigidbody2D* b = j->connectedBody.get();
        // Box2D does not allow a joint from a body to itself.
        if (b && (b->state().world != &owner || !b->state().body || b == a)) b = nullptr;
        if (b) s.lostBody = false;
        const JointSuspension2D& sus = j->suspension;
        std::vector<float> params{j->anchor.x, j->anchor.y, sus.dampingRatio, sus.frequency, sus.angle,
                                  j->enableCollision ? 1.0f : 0.0f};
        if (s.joint && (!b || s.bodyA != a || s.bodyB != b || params != s.builtParams)) DropJoint(s);
        if (!s.joint && b && !s.lostBody) {
            b2Body* ba = a ? a->state().body : ground;
            b2Body* bb = b->state().body;
            // Both local anchors come from this one world point, so the joint starts without error
            // at the bodies' current poses.
            const glm::vec3 w = j->transform().TransformPoint(glm::vec3(j->anchor, 0.0f));
            float objAngle;
            glm::quat unused;
            SplitRotation(j->transform().rotation(), objAngle, unused);
            // The axle angle is in this body's space; with no body, in this object's.
            const float axleAngle = (sus.angle + (a ? 0.0f : objAngle)) * kToRad;
            b2WheelJointDef def;
            def.bodyA = ba;
            def.bodyB = bb;
            def.localAnchorA = ba->GetLocalPoint(b2Vec2(w.x, w.y));
            def.localAnchorB = bb->GetLocalPoint(b2Vec2(w.x, w.y));
            // An angle of 90 gives the axis (0, 1), so the wheel travels up and down. With no body
            // A and the object turned by 30, the same setting points along 120 degrees.
            def.localAxisA = b2Vec2(std::cos(axleAngle), std::sin(axleAngle));
            def.collideConnected = j->enableCollision;
            if (sus.frequency > 0.0f) {
                // Turns frequency and damping ratio into stiffness and damping using both bodies'
                // masses, which is why the mass pass has to come first.
                b2LinearStiffness(def.stiffness, def.damping, sus.frequency, std::max(sus.dampingRatio, 0.0f), ba, bb);
            } else {
                // A rigid axle: no travel along it.
                def.enableLimit = true;
                def.lowerTranslation = def.upperTranslation = 0.0f;
            }
            s.joint = static_cast<b2WheelJoint*>(world.CreateJoint(&def));
            s.bodyA = a;
            s.bodyB = b;
            s.builtParams = params;
        }
        if (s.joint) {
            // Applied at each sync, so motor changes never recreate the joint.
            const JointMotor2D m = j->motor();
            s.joint->EnableMotor(j->useMotor());
            s.joint->SetMotorSpeed(m.motorSpeed * kToRad);
            s.joint->SetMaxMotorTorque(std::max(m.maxMotorTorque, 0.0f));
        }
    }
}

// ---------------------------------------------------------------- Rigidbody2D

Rigidbody2D::Rigidbody2D() : state_(std::make_unique<Body2DState>(*this)) {}
Rigidbody2D::~Rigidbody2D() = default;

// Creates the body at the object's current pose with the stored settings, so values set while
// disabled take effect here. Fixtures follow at the next Sync.
void Rigidbody2D::OnEnable() {
    auto& w = engine().System<Physics2DWorld>();
    Body2DState& s = *state_;
    if (s.world) return;
    s.world = &w;
    const Transform& t = transform();
    float angle;
    SplitRotation(t.rotation(), angle, s.base);
    b2BodyDef def;
    def.type = ToB2(bodyType_);
    def.position = b2Vec2(t.position().x, t.position().y);
    def.angle = angle * kToRad;
    def.enabled = simulated_;
    def.gravityScale = gravityScale_;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    s.body = w.impl().world.CreateBody(&def);
    s.massDirty = true;
    // Starting from the current pose keeps the first Rebuild from seeing a hand move.
    s.writtenPosition = t.position();
    s.writtenRotation = t.rotation();
    w.impl().bodies.push_back(this);
    w.impl().topologyDirty = true;
}

// Joints and fixtures go before the body, because DestroyBody frees whatever is attached and the
// pointers kept in their states would dangle.
void Rigidbody2D::OnDisable() {
    Body2DState& s = *state_;
    if (!s.world) return;
    Physics2DWorld::Impl& m = s.world->impl();
    for (auto* j : m.joints) {
        Joint2DState& js = j->state();
        if (js.joint && (js.bodyA == this || js.bodyB == this)) {
            if (js.bodyB == this) js.lostBody = true;
            m.DropJoint(js);
        }
    }
    for (auto* c : s.colliders) {
        m.DropFixtures(c->state());
        // Needed because the body pointer is cleared below: if Resolve then finds no other body,
        // it sees no change of owner and would not mark the collider itself.
        c->state().dirty = true;
    }
    m.world.DestroyBody(s.body);
    s.body = nullptr;
    s.colliders.clear();
    std::erase(m.bodies, this);
    for (auto* c : m.colliders)
        if (c->state().body == this) c->state().body = nullptr;
    m.topologyDirty = true;
    s.world = nullptr;
    transform().previousStep.valid = false;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (state_->body) {
        state_->body->SetType(ToB2(type));
        // SetType makes Box2D recompute the mass from the fixtures, so the configured mass must be
        // applied again.
        state_->massDirty = true;
    }
}
// The value is stored as well as forwarded, so OnEnable can use it when there is no body yet. The
// setters for gravity scale and damping work the same way.
void Rigidbody2D::SetSimulated(bool value) {
    simulated_ = value;
    if (state_->body) state_->body->SetEnabled(value);
}
// Reaches Box2D at the next Sync. The lower bound keeps the mass above zero.
void Rigidbody2D::SetMass(float kg) {
    mass_ = std::max(kg, 1e-4f);
    state_->massDirty = true;
}
void Rigidbody2D::SetGravityScale(float v) {
    gravityScale_ = v;
    if (state_->body) state_->body->SetGravityScale(v);
}
void Rigidbody2D::SetDrag(float v) {
    drag_ = std::max(v, 0.0f);
    if (state_->body) state_->body->SetLinearDamping(drag_);
}
void Rigidbody2D::SetAngularDrag(float v) {
    angularDrag_ = std::max(v, 0.0f);
    if (state_->body) state_->body->SetAngularDamping(angularDrag_);
}

glm::vec2 Rigidbody2D::position() const {
    return state_->body ? ToGlm(state_->body->GetPosition()) : glm::vec2(transform().position());
}
// The body's angle is not wrapped, so two full turns read 720; without a body the angle comes from
// the transform's Euler angles.
float Rigidbody2D::rotation() const {
    if (state_->body) return state_->body->GetAngle() * kToDeg;
    float a;
    glm::quat b;
    SplitRotation(transform().rotation(), a, b);
    return a;
}
glm::vec2 Rigidbody2D::velocity() const {
    return state_->body ? ToGlm(state_->body->GetLinearVelocity()) : glm::vec2(0.0f);
}
// Without a body the value is dropped, not kept for a later OnEnable.
void Rigidbody2D::SetVelocity(const glm::vec2& v) {
    if (state_->body) state_->body->SetLinearVelocity(ToB2(v));
}
float Rigidbody2D::angularVelocity() const {
    return state_->body ? state_->body->GetAngularVelocity() * kToDeg : 0.0f;
}
void Rigidbody2D::SetAngularVelocity(float deg) {
    if (state_->body) state_->body->SetAngularVelocity(deg * kToRad);
}
// A force acts over the next step, an impulse changes the velocity at once: on a mass of 2, an
// impulse of 10 adds 5, while a force of 10 over a 0.02 step adds 0.1. Both wake the body.
void Rigidbody2D::AddForce(const glm::vec2& f, ForceMode2D mode) {
    if (!state_->body) return;
    if (mode == ForceMode2D::Force) state_->body->ApplyForceToCenter(ToB2(f), true);
    else state_->body->ApplyLinearImpulseToCenter(ToB2(f), true);
}
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!state_->body) return;
    if (mode == ForceMode2D::Force) state_->body->ApplyTorque(torque, true);
    else state_->body->ApplyAngularImpulse(torque, true);
}

// ---------------------------------------------------------------- colliders

Collider2D::Collider2D() : state_(std::make_unique<Collider2DState>(*this)) {}
// Defined here because the header only declares Collider2DState, and unique_ptr needs the full
// type to delete it.
Collider2D::~Collider2D() = default;

// Only registers the collider; the next Sync finds its body and builds the fixtures.
void Collider2D::OnEnable() {
    auto& w = engine().System<Physics2DWorld>();
    if (state_->world) return;
    state_->world = &w;
    state_->dirty = true;
    w.impl().colliders.push_back(this);
    w.impl().topologyDirty = true;
}

void Collider2D::OnDisable() {
    Collider2DState& s = *state_;
    if (!s.world) return;
    Physics2DWorld::Impl& m = s.world->impl();
    // Done while s.body is still set, so the body's mass is marked for recomputing.
    m.DropFixtures(s);
    if (s.holder) m.world.DestroyBody(s.holder);
    s.holder = nullptr;
    // Otherwise the body's own OnDisable could follow a pointer to a collider that is gone.
    if (s.body) std::erase(s.body->state().colliders, this);
    s.body = nullptr;
    std::erase(m.colliders, this);
    m.topologyDirty = true;
    s.world = nullptr;
}

// While registered, this is the owner found by the last Resolve, null until the first one;
// otherwise the hierarchy is searched.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (state_->world) return state_->body;
    return GetComponentInParent<Rigidbody2D>();
}

// Fields a circle does not use keep their defaults, so Rebuild's comparison reacts only to what
// matters for the shape.
Shape2DDesc CircleCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Circle;
    d.offset = offset;
    d.radius = radius;
    return d;
}

Shape2DDesc BoxCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Box;
    d.offset = offset;
    d.size = size;
    return d;
}

// The points are passed on unchecked; Rebuild tests their number, area and spacing.
Shape2DDesc PolygonCollider2D::Describe() const {
    Shape2DDesc d;
    d.kind = Shape2DDesc::Kind::Polygon;
    d.offset = offset;
    d.points = points;
    return d;
}

// ---------------------------------------------------------------- wheel joint

WheelJoint2D::WheelJoint2D() : state_(std::make_unique<Joint2DState>(*this)) {}
WheelJoint2D::~WheelJoint2D() = default;

// topologyDirty is not needed, because SyncJoints looks up the bodies itself each time.
void WheelJoint2D::OnEnable() {
    auto& w = engine().System<Physics2DWorld>();
    if (state_->world) return;
    state_->world = &w;
    state_->builtParams.clear();
    w.impl().joints.push_back(this);
}

void WheelJoint2D::OnDisable() {
    if (!state_->world) return;
    Physics2DWorld::Impl& m = state_->world->impl();
    m.DropJoint(*state_);
    std::erase(m.joints, this);
    state_->world = nullptr;
}

// Updates a live joint at once instead of at the next Sync, and wakes body B so a resting wheel
// responds.
void WheelJoint2D::SetUseMotor(bool value) {
    useMotor_ = value;
    if (state_->joint) {
        state_->joint->EnableMotor(value);
        state_->joint->GetBodyB()->SetAwake(true);
    }
}

void WheelJoint2D::SetMotor(const JointMotor2D& m) {
    motor_ = m;
    if (state_->joint) {
        state_->joint->SetMotorSpeed(m.motorSpeed * kToRad);
        state_->joint->SetMaxMotorTorque(std::max(m.maxMotorTorque, 0.0f));
        state_->joint->GetBodyB()->SetAwake(true);
    }
}

// The speed of body B relative to body A, in degrees per second.
float WheelJoint2D::jointSpeed() const { return state_->joint ? state_->joint->GetJointAngularSpeed() * kToDeg : 0.0f; }
// Turns true once a Sync has built the joint, not on OnEnable.
bool WheelJoint2D::isConnected() const { return state_->joint != nullptr; }

} // namespace gf
