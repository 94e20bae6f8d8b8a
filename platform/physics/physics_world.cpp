/*
 * Keeps a Bullet world in step with the scene's bodies, colliders, joints and wheels, and reports
 * new contacts and ray hits back to components. Registering a component mostly sets flags and
 * fills lists; Sync later turns those into Bullet objects, and it runs before a step and before a
 * public ray query. A step pushes poses in, simulates, writes poses back to the transforms and
 * gathers contacts, which are delivered afterwards in a separate call. Bullet objects refer to
 * shapes and bodies held in the components' state by raw pointer, so the order of removal,
 * rebuilding and freeing matters throughout.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_state.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/gtc/matrix_transform.hpp>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace gf {

namespace {

// Bullet makes and drops small objects as pairs of bodies meet and part (a compound's pair cache,
// say), each through malloc. Its blocks are kept here instead, by power-of-two size, and handed out
// again: a running match allocates nothing once it has met each kind of pair. Everything Bullet
// does runs on the main thread. Under AddressSanitizer the blocks go back to the C library, so that
// a use after free is still caught.
class BulletBlocks {
public:
    // Takes a block from the free list of its size class, or from malloc when that list is empty.
    // Requests above 64 KiB get the class kClasses, which marks them as not kept, so Release hands
    // them straight back to free.
    static void* Alloc(size_t size) {
        const int cls = Class(size);
        if (cls >= kClasses) return Wrap(std::malloc(size + sizeof(Header)), kClasses);
        if (Free* f = free_[cls]) {
            free_[cls] = f->next;
            // The list link was stored over the header while the block lay free, so Wrap has to
            // write the class again.
            return Wrap(f, cls);
        }
        return Wrap(std::malloc((size_t{1} << cls) + sizeof(Header)), cls);
    }
    static void Release(void* p) {
        if (!p) return;
        // Bullet holds the address just past the header, so one step back gives the start of the
        // block and its class.
        Header* h = static_cast<Header*>(p) - 1;
        const int cls = h->cls;
        if (cls >= kClasses) {
            std::free(h);
            return;
        }
        Free* f = reinterpret_cast<Free*>(h);
        f->next = free_[cls];
        free_[cls] = f;
    }

private:
    // Classes are exponents of two, so the first four entries of free_ stay unused.
    static constexpr int kMinClass = 4, kClasses = 17;  // 16 bytes to 64 KiB kept
    // The alignment makes the header 16 bytes long, so the memory after it keeps the 16-byte
    // alignment of the block.
    struct alignas(16) Header {
        int cls;
    };
    struct Free {
        Free* next;
    };
    // Rounds up to a power of two and returns the exponent: 100 bytes give 7, a block of 128, and
    // 10 bytes give the minimum of 4. The result stops at kClasses for sizes that are too large to
    // keep.
    static int Class(size_t size) {
        int cls = kMinClass;
        while (cls < kClasses && (size_t{1} << cls) < size) ++cls;
        return cls;
    }
    static void* Wrap(void* block, int cls) {
        if (!block) return nullptr;
        Header* h = static_cast<Header*>(block);
        h->cls = cls;
        return h + 1;
    }
    // One list per class, shared by the whole process and used without a lock.
    static inline Free* free_[kClasses] = {};
};

#if !defined(__SANITIZE_ADDRESS__)
// Before any Bullet object exists: a block must go back to the allocator that made it.
[[maybe_unused]] const bool kBulletBlocks = (btAlignedAllocSetCustom(BulletBlocks::Alloc, BulletBlocks::Release), true);
#endif

// Contact points closer than this count as touching.
constexpr float kTouchDistance = 0.01f;
// Longest ray that is cast. An infinite distance is cut to this, so the end point stays finite.
constexpr float kRayCap = 1.0e5f;

// Pairs of objects that never move (static colliders) are never tested against each other;
// every other pair is filtered by the layer matrix through the proxies' group and mask.
struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept the other: the group bit of one has to be set in the mask of the
        // other, in both directions.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (a->isStaticObject() && b->isStaticObject()) return false;
        return true;
    }
};

// Brings a layer into the range that can index the ignore table and serve as a bit shift.
int ClampLayer(int layer) { return std::clamp(layer, 0, kLayerCount - 1); }

// The collider's pose relative to its body's object, scales below the body included.
glm::mat4 RelativeMatrix(const Transform& collider, const Transform& body) {
    // Climbs from the collider towards the body, putting each parent's local matrix in front. The
    // body's own matrix is left out; RebuildBody adds the body's scale itself. A collider on the
    // body's own object gives the identity.
    glm::mat4 m(1.0f);
    for (const Transform* t = &collider; t && t != &body; t = t->parent()) m = t->localMatrix() * m;
    return m;
}

// Divides the scale out of each column before reading the rotation, as a quaternion cannot hold
// scale. A column of almost no length is left alone to avoid dividing by zero.
glm::quat RotationOf(const glm::mat4& m) {
    glm::mat3 r(m);
    for (int i = 0; i < 3; ++i) {
        const float len = glm::length(r[i]);
        if (len > 1e-12f) r[i] /= len;
    }
    return glm::normalize(glm::quat_cast(r));
}

float ShapeVolume(const ShapeDesc& d, const glm::vec3& s) {
    const float sx = std::abs(s.x), sy = std::abs(s.y), sz = std::abs(s.z);
    switch (d.kind) {
    case ShapeDesc::Kind::Box: return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z * sx * sy * sz;
    case ShapeDesc::Kind::Sphere: return 4.18879f * std::pow(d.radius * std::max({sx, sy, sz}), 3.0f);
    case ShapeDesc::Kind::Capsule:
    case ShapeDesc::Kind::Cylinder: return 3.14159f * d.radius * d.radius * d.height * sx * sy * sz;
    case ShapeDesc::Kind::Mesh: return 0.0f;
    }
    return 0.0f;
}

bool Receives(Component* c) { return c && c->isActiveAndEnabled() && !c->destroyed(); }

// Tells whether a collider may still take part in an event. Deliver asks again after handlers have
// run, since a handler can destroy or disable either side.
bool Live(Collider* c) {
    return c && !c->destroyed() && !c->gameObject().destroyed() && c->state().world != nullptr &&
           c->isActiveAndEnabled();
}

// Components that hear about a collider's contacts: those on its object and on its body's object.
void Receivers(Collider& c, std::vector<Ref<Component>>& out) {
    // A snapshot of references, so handlers may add or remove components while Deliver walks the
    // list.
    out.clear();
    for (auto& comp : c.gameObject().components()) out.emplace_back(comp.get());
    // Skipped when the body sits on the collider's own object, whose components are already
    // listed; they would hear the event twice.
    if (Rigidbody* rb = c.state().body; rb && &rb->gameObject() != &c.gameObject())
        for (auto& comp : rb->gameObject().components()) out.emplace_back(comp.get());
}

// Serials rise with registration, so this order does not depend on where colliders lie in memory.
bool BySerial(const Collider* a, const Collider* b) { return a->state().serial < b->state().serial; }

// Mixes both addresses into one value. The order of the pair counts, so a caller must put the two
// colliders in a fixed order first, as GatherContacts does.
size_t HashKey(const ContactKey& k) {
    const auto a = reinterpret_cast<uintptr_t>(k.a), b = reinterpret_cast<uintptr_t>(k.b);
    uint64_t h = (static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(b) + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 32));
}

} // namespace

// ---------------------------------------------------------------- pair set

size_t PairSet::Slot(const ContactKey& k) const {
    // Finds the slot that holds the key, or the empty one where it would go, by stepping forward
    // from its hash. The mask needs a table size that is a power of two, and the search ends
    // because Insert keeps at least half of the slots empty.
    const size_t mask = slots_.size() - 1;
    size_t i = HashKey(k) & mask;
    while (slots_[i] >= 0 && !(keys_[static_cast<size_t>(slots_[i])] == k)) i = (i + 1) & mask;
    return i;
}

void PairSet::Rehash(size_t slots) {
    // Slots hold indices into keys_, with -1 for empty, so growing the table leaves the keys where
    // they are and just places their indices anew. The first call, from an empty table, gives 64
    // slots.
    slots_.assign(std::max<size_t>(slots, 64), -1);
    for (size_t k = 0; k < keys_.size(); ++k) slots_[Slot(keys_[k])] = static_cast<int32_t>(k);
}

bool PairSet::Insert(const ContactKey& k) {
    // Grows before the table would pass half full: with 64 slots the 33rd key makes 66 > 64 and
    // doubles it to 128. This comes before Slot, whose answer a rehash would make stale.
    if ((keys_.size() + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
    const size_t i = Slot(k);
    if (slots_[i] >= 0) return false;
    slots_[i] = static_cast<int32_t>(keys_.size());
    keys_.push_back(k);
    return true;
}

// The test for an empty table comes first, because the mask in Slot would wrap round at size zero.
bool PairSet::Contains(const ContactKey& k) const { return !slots_.empty() && slots_[Slot(k)] >= 0; }

void PairSet::Clear() {
    // Relies on an empty key list meaning that the slots are already -1, which saves filling a
    // large table after a quiet step.
    if (keys_.empty()) return;
    keys_.clear();
    std::fill(slots_.begin(), slots_.end(), -1);
}

// ---------------------------------------------------------------- world

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    // Bullet keeps a plain pointer to the filter, so the Impl owns it for as long as the world
    // runs.
    filter = std::make_unique<LayerFilter>();
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    // Bullet now refreshes the bounds of active objects alone. Code that moves a sleeping object
    // must call updateSingleAabb itself, as RebuildCollider does.
    world.setForceUpdateAllAabbs(false);
    // Rag-dolls hold their joints through hard landings with a few more solver passes.
    world.getSolverInfo().m_numIterations = 20;
    world.setGravity(ToBt(o.gravity()));
}

// Constraints go first because they refer to bodies. The Bullet objects themselves belong to the
// components' state and are just taken out of the world here.
PhysicsWorld::Impl::~Impl() {
    // Components outlive nothing here: the engine tears the scene down before its systems.
    for (auto* j : joints)
        if (j->state().constraint) world.removeConstraint(j->state().constraint.get());
    for (auto* c : colliders)
        if (c->state().inWorld) world.removeCollisionObject(c->state().object.get());
    for (auto* b : bodies)
        if (b->state().inWorld) world.removeRigidBody(b->state().body.get());
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() {
    // The lists are copied because resetting impl_ destroys them, while the components live on.
    // Clearing their world pointers afterwards lets a component that is disabled later see that it
    // has no world to leave.
    const auto bodies = impl_->bodies;
    const auto colliders = impl_->colliders;
    const auto joints = impl_->joints;
    impl_.reset();
    for (auto* b : bodies) { b->state().world = nullptr; b->state().inWorld = false; }
    for (auto* c : colliders) { c->state().world = nullptr; c->state().inWorld = false; c->state().body = nullptr; }
    for (auto* j : joints) { j->state().world = nullptr; j->state().registered = false; j->state().constraint.reset(); }
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
    // Setting the world's gravity is followed by the mass properties of each registered body, so a
    // change reaches bodies that are already in the world.
    for (auto* b : impl_->bodies) b->state().ApplyMassProps();
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Warn("IgnoreLayerCollision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) + "); the collision matrix is unchanged");
        return;
    }
    // The table is kept symmetric: ignoring layers 2 and 5 sets bit 5 in row 2 and bit 2 in row 5.
    const uint32_t bitB = 1u << b, bitA = 1u << a;
    if (ignore) { ignore_[a] |= bitB; ignore_[b] |= bitA; }
    else { ignore_[a] &= ~bitB; ignore_[b] &= ~bitA; }
    // Bullet copied the old masks when the objects were added, so the next Sync has to add them
    // again.
    impl_->filterDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // A layer out of range counts as not ignored, in line with the setter, which refuses it.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (ignore_[a] >> b) & 1u;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return !GetIgnoreLayerCollision(a, b); }

// The ignore bits inverted: a set bit here means that the two layers do collide.
uint32_t PhysicsWorld::CollisionMask(int layer) const { return ~ignore_[ClampLayer(layer)]; }

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

// Brings the Bullet world up to date with the scene. The order matters: topology decides which
// body a collider belongs to, colliders are rebuilt before the bodies made of them, teleports need
// bodies that are in the world, and joints come last because they are built from the bodies' final
// poses.
void PhysicsWorld::Sync() {
    Impl& m = *impl_;
    if (m.filterDirty) {
        m.filterDirty = false;
        // Group and mask are fixed when an object is added, so bodies are marked for adding again.
        // No real layer is -1, so a collider with an object of its own sees a mismatch and is
        // added again too.
        for (auto* b : m.bodies) b->state().readd = true;
        for (auto* c : m.colliders) {
            c->state().builtLayer = -1;
            m.Enqueue(*c);
        }
    }
    if (m.topologyDirty) m.ResolveTopology();
    m.TakeMoves();
    m.RebuildColliders();
    m.TakeTeleports();
    m.SyncJoints();
}

void PhysicsWorld::PhysicsStep(float dt) {
    Impl& m = *impl_;
    Sync();
    // PushPoses records the velocities before the step, so it runs ahead of the wheels and the
    // solver, which may change them.
    m.PushPoses();
    WheelSolver::Apply(*this, m.wheelLinks, dt);
    // Zero substeps makes Bullet advance once by exactly dt, without a clock of its own that saves
    // up time.
    m.world.stepSimulation(dt, 0, dt);
    m.WritePoses();
    m.GatherContacts();
}

// Handlers run here, after the step, so they may destroy objects or change the scene without
// disturbing Bullet in the middle of its work.
void PhysicsWorld::AfterPhysicsStep() { impl_->Deliver(); }

// Colliders leave the world when disabled; this catches any pair that still names the object.
void PhysicsWorld::OnObjectDestroyed(GameObject& obj) {
    Impl& m = *impl_;
    // The keys are raw pointers and are followed here, so a collider must have left this set
    // before it is freed; RemoveCollider sees to that through Forget.
    m.touching.EraseIf([&](const ContactKey& k) {
        return &k.a->gameObject() == &obj || &k.b->gameObject() == &obj;
    });
    std::erase_if(m.pending, [&](const PendingContact& p) { return !p.a || !p.b; });
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    BodyState& s = rb.state();
    // A body that is already registered is left alone, so it cannot enter the list twice.
    if (s.world) return;
    s.world = &owner;
    // With no pose written yet, the next Sync takes the pose from the transform. The Bullet body
    // itself is added there too, in RebuildColliders.
    s.hasWritten = false;
    s.shapeDirty = true;
    s.moveToPosition = s.moveToRotation = false;
    bodies.push_back(&rb);
    topologyDirty = true;
    rb.transform().previousStep.valid = false;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    BodyState& s = rb.state();
    if (s.world != &owner) return;
    // Joints on this body must let go before it leaves the world, as their constraints refer to
    // it. The joints stay registered and can reconnect later.
    for (auto* j : joints) {
        JointState& js = j->state();
        if (js.constraint && (js.bodyA == &rb || js.bodyB == &rb)) {
            // Remembers that the far side vanished. SyncJoints then leaves the joint open if
            // connectedBody is empty, instead of pinning the object to the world.
            if (js.bodyB == &rb) js.lostBody = true;
            world.removeConstraint(js.constraint.get());
            js.constraint.reset();
            js.bodyA = js.bodyB = nullptr;
        }
    }
    if (s.inWorld) world.removeRigidBody(s.body.get());
    s.inWorld = false;
    s.world = nullptr;
    s.colliders.clear();
    // Switched back on, a body starts at rest from wherever its object then stands.
    s.body->setLinearVelocity(btVector3(0, 0, 0));
    s.body->setAngularVelocity(btVector3(0, 0, 0));
    s.body->clearForces();
    // Its compound refers to its colliders' shapes, which may now go their own way.
    auto empty = std::make_unique<btEmptyShape>();
    // The body is pointed at the empty shape before the move below frees the old compound; the
    // other order would leave it with a dangling shape.
    s.body->setCollisionShape(empty.get());
    s.shape = std::move(empty);
    s.shapeDirty = true;
    std::erase(bodies, &rb);
    // Its colliders stand alone until the topology is resolved again.
    for (auto* c : colliders) {
        // Takes in triggers as well as solid parts. Marking them dirty makes the next Sync build
        // them afresh, on their own or under another body further up.
        ColliderState& cs = c->state();
        if (cs.body != &rb) continue;
        if (cs.inWorld) world.removeCollisionObject(cs.object.get());
        cs.inWorld = false;
        cs.object.reset();
        cs.body = nullptr;
        cs.tag.body = nullptr;
        cs.dirty = true;
    }
    for (auto& link : wheelLinks)
        if (link.body == &rb) link.body = nullptr;
    rb.transform().previousStep.valid = false;
    topologyDirty = true;
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    ColliderState& s = c.state();
    if (s.world) return;
    s.world = &owner;
    s.dirty = true;
    // The list grows in serial order and removal keeps that order, which the merge in
    // RebuildColliders depends on.
    s.serial = nextSerial++;
    colliders.push_back(&c);
    Enqueue(c);
    topologyDirty = true;
}

void PhysicsWorld::Impl::Enqueue(Collider& c) {
    // The queued flag allows one entry per collider, however many changes arrive before the next
    // Sync.
    ColliderState& s = c.state();
    if (s.world != &owner || s.queued) return;
    s.queued = true;
    queue.push_back(&c);
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    ColliderState& s = c.state();
    if (s.world != &owner) return;
    if (s.inWorld) world.removeCollisionObject(s.object.get());
    s.inWorld = false;
    // The collision object is destroyed after it has left the world, since Bullet keeps a plain
    // pointer to it.
    s.object.reset();
    if (Rigidbody* rb = s.body) {
        s.body = nullptr;
        // The body's compound refers to this collider's shape: rebuild it before the shape goes.
        if (std::find(rb->state().colliders.begin(), rb->state().colliders.end(), &c) != rb->state().colliders.end()) {
            // Taken off the body's list before the rebuild, or the new compound would include it
            // again. RebuildBody leaves the body out of the world until the next Sync adds it
            // back.
            std::erase(rb->state().colliders, &c);
            RebuildBody(*rb);
        }
    }
    s.world = nullptr;
    std::erase(colliders, &c);
    // everyStep is picked from polled, so the one flag covers both lists.
    if (s.polled) {
        std::erase(polled, &c);
        std::erase(everyStep, &c);
    }
    if (s.queued) std::erase(queue, &c);
    if (s.watching) c.transform().Unwatch();
    s.polled = s.queued = s.watching = false;
    // Dropping its pairs means that a collider switched on again while touching something reports
    // a new contact.
    Forget(c);
    topologyDirty = true;
}

void PhysicsWorld::Impl::AddJoint(Joint& j) {
    JointState& s = j.state();
    if (s.registered) return;
    s.registered = true;
    s.world = &owner;
    // Empty parameters differ from any real set, so nothing left from an earlier registration can
    // pass as current.
    s.builtParams = {};
    s.ownBody = j.GetComponent<Rigidbody>();
    // The casts are done once here, so that ParamsOf can tell the kinds apart at each Sync without
    // repeating them.
    s.hinge = dynamic_cast<const HingeJoint*>(&j);
    s.character = dynamic_cast<const CharacterJoint*>(&j);
    joints.push_back(&j);
}

void PhysicsWorld::Impl::RemoveJoint(Joint& j) {
    JointState& s = j.state();
    if (!s.registered) return;
    if (s.constraint) world.removeConstraint(s.constraint.get());
    s.constraint.reset();
    // The joint drops its body pointers along with the constraint; registering it again builds
    // everything from the poses at that time.
    s.bodyA = s.bodyB = nullptr;
    s.registered = false;
    s.world = nullptr;
    std::erase(joints, &j);
}

void PhysicsWorld::Impl::AddWheel(WheelCollider& w) {
    for (auto& l : wheelLinks)
        if (l.wheel == &w) return;
    // The body is left null and found by ResolveTopology, which the flag below asks for.
    wheelLinks.push_back({&w, nullptr});
    topologyDirty = true;
}

void PhysicsWorld::Impl::RemoveWheel(WheelCollider& w) {
    std::erase_if(wheelLinks, [&](const WheelLink& l) { return l.wheel == &w; });
}

void PhysicsWorld::Impl::Forget(const Collider& c) {
    // The keys hold the smaller address first, so the collider can be on either side.
    touching.EraseIf([&](const ContactKey& k) { return k.a == &c || k.b == &c; });
}

namespace {
// Nearest enabled body registered with this world, on the object or above it.
Rigidbody* NearestBody(const Transform& from, const PhysicsWorld& w) {
    // A body that is switched off has no world and is passed over, so its colliders go to the next
    // registered body above, or stand alone.
    for (const Transform* t = &from; t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->state().world == &w) return rb;
    return nullptr;
}
int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}
} // namespace

// Works out which body each collider and wheel belongs to, and how changes to a collider will be
// noticed. Colliders and bodies whose grouping changed are marked, and RebuildColliders does the
// actual building.
void PhysicsWorld::Impl::ResolveTopology() {
    topologyDirty = false;
    partsStale = true;
    for (auto* b : bodies) b->state().depth = Depth(b->transform());
    // Parents first, so writing a body's pose never moves one already written.
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](Rigidbody* a, Rigidbody* b) { return a->state().depth < b->state().depth; });
    // The old lists are kept for comparison, so that a body whose parts stayed the same keeps its
    // compound.
    std::vector<std::vector<Collider*>> before;
    before.reserve(bodies.size());
    for (auto* b : bodies) {
        before.push_back(b->state().colliders);
        b->state().colliders.clear();
    }
    polled.clear();
    for (auto* c : colliders) {
        ColliderState& s = c->state();
        Rigidbody* rb = NearestBody(c->transform(), owner);
        const bool solidPart = rb && !c->isTrigger();
        // A collider is either part of a compound or has an object of its own. Turning a solid
        // part into a trigger, or back, changes that even under the same body, so it has to be
        // built again.
        const bool wasPart = s.body && !s.ownsObject();
        if (rb != s.body || solidPart != wasPart) s.dirty = true;
        s.body = rb;
        if (solidPart) rb->state().colliders.push_back(c);
        // On a body it moves with the body and is looked at every step; on its own it waits to be told.
        s.polled = rb != nullptr;
        if (s.polled) polled.push_back(c);
        // Watching and polling must be opposites. Equal values mean the collider is new or has
        // changed sides: one that is neither polled nor watched starts watching, and one that is
        // both stops.
        if (s.watching == s.polled) {
            s.watching = !s.polled;
            if (s.watching) c->transform().Watch();
            else c->transform().Unwatch();
        }
        // Polled colliders need no entry, because partsStale makes the next pass visit the whole
        // polled list.
        if (!s.polled && s.dirty) Enqueue(*c);
    }
    for (auto* j : joints) j->state().ownBody = j->GetComponent<Rigidbody>();
    // The bodies have not been reordered since the snapshot, so the indices still match. The order
    // of parts counts in the comparison as well.
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i]->state().colliders != before[i]) bodies[i]->state().shapeDirty = true;
    for (auto& l : wheelLinks) {
        l.body = NearestBody(l.wheel->transform(), owner);
        // A body above that is merely switched off brings no warning, and a link warns once at
        // most.
        if (!l.body && !l.warned && !l.wheel->GetComponentInParent<Rigidbody>()) {
            l.warned = true;
            Log::Warn("WheelCollider on '" + l.wheel->gameObject().name + "' has no Rigidbody above it: it drives nothing");
        }
    }
}

// Statics and loose triggers whose transform moved (or whose object changed layer) are looked at again.
void PhysicsWorld::Impl::TakeMoves() {
    // A moved transform can carry several colliders. Polled ones are skipped, as RebuildColliders
    // finds them through its own lists.
    owner.engine_.scene().DrainMovedTransforms([this](Transform& t) {
        for (auto& comp : t.gameObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->state().polled) Enqueue(*c);
    });
}

void PhysicsWorld::Impl::RebuildColliders() {
    // Picks between a short and a full pass. When nothing is queued, the grouping is unchanged and
    // no scale has changed, only everyStep is visited; otherwise the whole polled list is,
    // together with the queue.
    const uint64_t scales = Transform::scaleChanges();
    const bool all = !queue.empty() || partsStale || scales != builtScales;
    if (!all) {
        for (auto* c : everyStep) RebuildCollider(*c);
    } else if (queue.empty()) {
        for (auto* c : polled) RebuildCollider(*c);
    } else {
        // The queued colliders join the polled ones in registration order, the order of the world's changes.
        for (auto* c : queue) c->state().queued = false;
        // A collider that became polled after it was queued is already in the other list and would
        // be handled twice.
        std::erase_if(queue, [](Collider* c) { return c->state().polled; });
        std::sort(queue.begin(), queue.end(), BySerial);
        work.clear();
        // Both inputs are sorted by serial, as std::merge requires: the queue was sorted just
        // above and polled follows the registration list.
        std::merge(polled.begin(), polled.end(), queue.begin(), queue.end(), std::back_inserter(work), BySerial);
        queue.clear();
        for (auto* c : work) RebuildCollider(*c);
    }
    if (all) {
        partsStale = false;
        builtScales = scales;
        everyStep.clear();
        for (auto* c : polled) {
            const ColliderState& s = c->state();
            // Leaves out solid parts that sit on the body's own object, since their pose within
            // the body cannot change. Any other edit to such a part must cause a full pass,
            // through the queue for example, or it would go unnoticed.
            if (!(s.body && !c->isTrigger() && s.builtOnBody)) everyStep.push_back(c);
        }
    }
    // Bodies follow the colliders, because rebuilding a part marks its body's shape dirty.
    for (auto* b : bodies) {
        BodyState& s = b->state();
        if (all) {
            // Part offsets and the centre of mass are scaled by the body, so a new scale needs a
            // new compound.
            const glm::vec3 scale = b->transform().lossyScale();
            if (scale != s.builtScale) {
                s.builtScale = scale;
                s.shapeDirty = true;
            }
        }
        if (s.shapeDirty) RebuildBody(*b);
        const int layer = ClampLayer(b->gameObject().layer());
        if (!s.inWorld || s.readd || s.builtLayer != layer) {
            if (s.inWorld) world.removeRigidBody(s.body.get());
            // A body with no written pose yet starts where its object stands.
            if (!s.hasWritten) s.SetObjectPose({b->transform().position(), b->transform().rotation()}, true);
            world.addRigidBody(s.body.get(), static_cast<int>(1u << layer), static_cast<int>(owner.CollisionMask(layer)));
            // Comes after the add, because Bullet's addRigidBody sets the body's gravity itself
            // and would overwrite what was set before.
            s.ApplyMassProps();
            s.inWorld = true;
            s.readd = false;
            s.builtLayer = layer;
        }
    }
}

void PhysicsWorld::Impl::RebuildCollider(Collider& collider) {
    Collider* c = &collider;
    ColliderState& s = c->state();
    // A solid collider under a body becomes a child shape of the compound; a trigger or a collider
    // without a body gets an object of its own below.
    const bool part = s.body && !c->isTrigger();
    if (part) {
        // A part of its body's compound shape. Its description can only have changed through a
        // setter; its pose within the body only if it sits below the body's own object.
        const Transform& bt = s.body->transform();
        const bool onBody = &c->transform() == &bt;
        const glm::mat4 rel = onBody ? glm::mat4(1.0f) : RelativeMatrix(c->transform(), bt);
        // On the body's own object, then and now, the relative pose is the identity and need not
        // be compared.
        const bool moved = !(onBody && s.builtOnBody) && !NearlyEqual(rel, s.lastRelative);
        const glm::vec3 scale = c->transform().lossyScale();
        bool changed = s.dirty || moved || scale != s.builtScale;
        ShapeDesc d;
        // Describing the shape is put off until something hints at a change, so a quiet part costs
        // little.
        if (changed || s.settingsChanged) {
            d = c->Describe();
            changed = changed || !(d == s.built) || s.builtMaterial != c->material();
        }
        s.settingsChanged = false;
        if (changed) {
            s.builtOnBody = onBody;
            // It may have had an object of its own before, as a trigger for example, and as a part
            // it must not collide twice.
            if (s.inWorld) world.removeCollisionObject(s.object.get());
            s.inWorld = false;
            s.object.reset();
            s.built = d;
            s.builtMaterial = c->material();
            s.builtScale = scale;
            s.builtTrigger = false;
            s.lastRelative = rel;
            s.shape.reset();
            s.shape = BuildShape(s, d, scale);
            // The body's compound still names the old shape until RebuildBody runs later in the
            // same pass, so nothing may step or query the world in between.
            s.body->state().shapeDirty = true;
            s.dirty = false;
        }
        return;
    }
    // An object of its own: a static collider, or a trigger (moving with its body if it has one).
    s.settingsChanged = false;
    s.builtOnBody = false;
    const ShapeDesc d = c->Describe();
    const glm::mat4& worldM = c->transform().localToWorldMatrix();
    const glm::vec3 scale = c->transform().lossyScale();
    const int layer = ClampLayer(c->layer());
    // A failed build is remembered so that it is not tried again at every visit; a change of
    // description, scale or kind, or the dirty flag, brings a new attempt.
    const bool rebuild = s.dirty || (!s.object && !s.buildFailed) || !(d == s.built) || s.builtTrigger != c->isTrigger() ||
                         scale != s.builtScale;
    if (rebuild) {
        if (s.inWorld) world.removeCollisionObject(s.object.get());
        s.inWorld = false;
        s.object.reset();
        s.shape = BuildShape(s, d, scale);
        s.built = d;
        s.builtScale = scale;
        s.builtTrigger = c->isTrigger();
        s.dirty = false;
        // No real world matrix is all zero, so the comparison further down fails and the new
        // object gets its pose. The layer of -1 forces the add in the same way.
        s.lastWorld = glm::mat4(0.0f);
        s.builtLayer = -1;
        s.buildFailed = !s.shape;
        // Without a shape there is no object in the world; the collider stays registered and may
        // build later.
        if (!s.shape) return;
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionShape(s.shape.get());
        s.tag.body = s.body;
        s.tag.collider = c;
        // ColliderOf reads this tag to get from a Bullet object back to the component.
        s.object->setUserPointer(&s.tag);
        // Contacts with a trigger are still found, so events can be raised, but the solver does
        // not push on them.
        int flags = c->isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        // A trigger on a body is kinematic rather than static, so LayerFilter lets it meet static
        // colliders. A trigger standing alone counts as static and does not.
        flags |= s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        s.object->setCollisionFlags(flags);
        // Riding triggers and stand-alone triggers (which may be moved by hand) stay awake;
        // still solids sleep, so the broadphase leaves their bounds alone each step.
        if (s.body || c->isTrigger()) s.object->forceActivationState(DISABLE_DEACTIVATION);
        else s.object->forceActivationState(ISLAND_SLEEPING);
    }
    if (!s.object) return;
    s.tag.body = s.body;
    // Friction and bounciness live on the object, so a new material needs no new shape.
    if (s.builtMaterial != c->material() || rebuild) {
        s.builtMaterial = c->material();
        s.object->setFriction(c->material().friction);
        s.object->setRestitution(c->material().bounciness);
    }
    if (!NearlyEqual(worldM, s.lastWorld)) {
        s.lastWorld = worldM;
        btTransform t;
        // The centre goes through the full matrix, scale included. Bullet's transform holds no
        // scale, so the shape was built with it.
        t.setOrigin(ToBt(glm::vec3(worldM * glm::vec4(d.center, 1.0f))));
        t.setRotation(ToBt(c->transform().rotation()));
        s.object->setWorldTransform(t);
        s.object->setInterpolationWorldTransform(t);
        // A sleeping object does not get its bounds refreshed by the step, so moving it needs this
        // call. One not yet in the world gets its bounds when it is added.
        if (s.inWorld) world.updateSingleAabb(s.object.get());
    }
    if (!s.inWorld || s.builtLayer != layer) {
        // Bullet takes group and mask when an object is added, so a new layer means removing it
        // and adding it again.
        if (s.inWorld) world.removeCollisionObject(s.object.get());
        world.addCollisionObject(s.object.get(), static_cast<int>(1u << layer),
                                 static_cast<int>(owner.CollisionMask(layer)));
        s.inWorld = true;
        s.builtLayer = layer;
    }
}

void PhysicsWorld::Impl::RebuildBody(Rigidbody& rb) {
    BodyState& s = rb.state();
    s.shapeDirty = false;
    const Transform& bt = rb.transform();
    // Read before the centre of mass moves and put back at the end, so the object stays in place
    // while Bullet's origin, the centre of mass, shifts inside it.
    const Pose pose = s.hasWritten ? s.ObjectPose() : Pose{bt.position(), bt.rotation()};
    const glm::vec3 bodyScale = bt.lossyScale();
    const glm::mat4 S = glm::scale(glm::mat4(1.0f), bodyScale);

    struct Part { btCollisionShape* shape; glm::vec3 pos; glm::quat rot; float volume; };
    std::vector<Part> parts;
    for (auto* c : s.colliders) {
        ColliderState& cs = c->state();
        if (!cs.shape) continue;
        // A mesh can be part of a kinematic body but not of a freely moving one. It is left out
        // with one warning per body, and the other parts still count.
        if (cs.built.kind == ShapeDesc::Kind::Mesh && !rb.isKinematic()) {
            if (!s.meshWarned) Log::Warn("MeshCollider on '" + c->gameObject().name + "' ignored: its body is not kinematic");
            s.meshWarned = true;
            continue;
        }
        // The body's own scale is applied to the offset here: a part at x = 1 under a body of
        // scale 2 ends up at x = 2. The body's position and rotation are not included, as the
        // result is in its own frame.
        const glm::mat4 full = S * cs.lastRelative;
        const glm::vec3 pos = glm::vec3(full * glm::vec4(cs.built.center, 1.0f));
        parts.push_back({cs.shape.get(), pos, RotationOf(cs.lastRelative), ShapeVolume(cs.built, cs.builtScale)});
    }
    glm::vec3 com(0.0f);
    if (s.comSet) {
        // A centre of mass that was set by hand is given in unscaled local units.
        com = s.com * bodyScale;
    } else if (!parts.empty()) {
        float total = 0.0f;
        // Average of the part centres weighted by volume: volume 1 at x = 0 and volume 3 at x = 4
        // give 12 / 4 = 3.
        for (auto& p : parts) { com += p.pos * p.volume; total += p.volume; }
        if (total > 1e-9f) com /= total;
        else {
            // With no volume to weigh by, as with meshes alone, the plain average of the centres
            // is used.
            com = glm::vec3(0.0f);
            for (auto& p : parts) com += p.pos;
            com /= static_cast<float>(parts.size());
        }
        // Stored without the scale, the same form as one set by hand; the floor prevents a
        // division by zero on a flattened axis.
        s.com = com / glm::max(glm::abs(bodyScale), glm::vec3(1e-6f));
    } else {
        s.com = glm::vec3(0.0f);
    }
    if (glm::length(com - s.comOffset) > 1e-6f) {
        // Constraint frames sit relative to the centre of mass: joints on this body reconnect.
        for (auto* j : joints) {
            JointState& js = j->state();
            if (js.constraint && (js.bodyA == &rb || js.bodyB == &rb)) {
                world.removeConstraint(js.constraint.get());
                js.constraint.reset();
                js.bodyA = js.bodyB = nullptr;
            }
        }
    }
    s.comOffset = com;

    if (s.inWorld) world.removeRigidBody(s.body.get());
    const bool wasIn = s.inWorld;
    // The body stays out from here on. The readd flag at the end and the cleared inWorld make
    // RebuildColliders add it again with fresh bounds.
    s.inWorld = false;
    std::unique_ptr<btCollisionShape> shape;
    if (parts.empty()) {
        shape = std::make_unique<btEmptyShape>();
        // A body without parts still needs inertia to turn; mass 10 gives 1 about each axis.
        s.localInertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        for (auto& p : parts) {
            btTransform t;
            // Bullet's body origin is its centre of mass, so the parts are placed relative to it.
            t.setOrigin(ToBt(p.pos - com));
            t.setRotation(ToBt(p.rot));
            compound->addChildShape(t, p.shape);
        }
        compound->calculateLocalInertia(rb.mass(), s.localInertia);
        shape = std::move(compound);
    }
    // Even one collider goes in a compound: measured, that collides faster here than a bare shape.
    s.body->setCollisionShape(shape.get());
    // The body already points at the new shape, so the old compound can be freed by this move.
    s.shape = std::move(shape);
    if (!s.colliders.empty()) {
        // Bullet keeps friction and restitution per body, so the first collider's material stands
        // for the whole compound.
        s.body->setFriction(s.colliders.front()->material().friction);
        s.body->setRestitution(s.colliders.front()->material().bounciness);
    }
    // Fast small bodies sweep a sphere so they do not tunnel through thin walls.
    btVector3 c;
    btScalar r;
    s.shape->getBoundingSphere(c, r);
    if (!parts.empty() && r > 0) {
        // A body moving more than half its bounding radius in a step is swept. With a radius of
        // 0.5 the threshold is 0.25 and the swept sphere 0.2, smaller than the body so that it
        // does not catch on surfaces already touched.
        s.body->setCcdMotionThreshold(r * 0.5f);
        s.body->setCcdSweptSphereRadius(r * 0.4f);
    }
    s.SetObjectPose(pose, true);
    s.ApplyMassProps();
    if (wasIn) s.readd = true;
}

// A transform moved by hand since the last step puts its body there at once.
void PhysicsWorld::Impl::TakeTeleports() {
    for (auto* b : bodies) {
        BodyState& s = b->state();
        if (!s.inWorld) continue;
        Transform& t = b->transform();
        // The change counter is a quick way out: if it is unchanged since WritePoses, nobody has
        // touched the transform.
        if (s.hasWritten && t.changeCount() == s.writtenChanges) continue;
        const Pose now{t.position(), t.rotation()};
        // The counter can rise without a real move, so the poses are compared with a small
        // tolerance. The absolute value is needed because a quaternion and its negative are the
        // same rotation.
        const bool moved = !s.hasWritten ||
                           glm::any(glm::greaterThan(glm::abs(now.position - s.written.position), glm::vec3(1e-5f))) ||
                           std::abs(glm::dot(now.rotation, s.written.rotation)) < 1.0f - 1e-6f;
        if (!moved) continue;
        // Placing the object by hand is a teleport, kinematic or not; MovePosition is what carries.
        s.SetObjectPose(now, true);
        // A sleeping body would otherwise hang where it was put until something woke it.
        if (!b->isKinematic()) s.body->activate(true);
        s.written = now;
        s.writtenChanges = t.changeCount();
        s.hasWritten = true;
        // No earlier pose is offered after a jump, since the object did not travel through the
        // space between.
        t.previousStep.valid = false;
        world.updateSingleAabb(s.body.get());
    }
}

void PhysicsWorld::Impl::PushPoses() {
    for (auto* b : bodies) {
        BodyState& s = b->state();
        // Nothing here changes a velocity: the one before the step, for the collision events.
        s.velocityBeforeStep = b->velocity();
        if (!s.inWorld) continue;
        // The pose at the start of the step, which WritePoses hands to the transform as
        // previousStep.
        s.beforeStep = s.written;
        if (b->isKinematic()) {
            // A kinematic body travels to its target during the step and carries what it touches.
            Pose target = s.written;
            if (s.moveToPosition) target.position = s.moveTarget.position;
            if (s.moveToRotation) target.rotation = s.moveTarget.rotation;
            s.SetObjectPose(target, false);
        } else if (s.moveToPosition || s.moveToRotation) {
            // A freely moving body is put at its target at once, and a part that was not set keeps
            // its present value. beforeStep takes the target too, so the jump does not show as
            // motion within the step.
            Pose p = s.ObjectPose();
            if (s.moveToPosition) p.position = s.moveTarget.position;
            if (s.moveToRotation) p.rotation = s.moveTarget.rotation;
            s.SetObjectPose(p, true);
            s.body->activate(true);
            s.beforeStep = p;
        }
        // A move request holds for one step.
        s.moveToPosition = s.moveToRotation = false;
    }
}

void PhysicsWorld::Impl::SyncJoints() {
    for (auto* j : joints) {
        JointState& s = j->state();
        Rigidbody* a = s.ownBody && !s.ownBody->destroyed() ? s.ownBody : j->GetComponent<Rigidbody>();
        // A body that is switched off, or belongs to another world, cannot hold a joint.
        if (a && a->state().world != &owner) a = nullptr;
        if (!a && !j->GetComponent<Rigidbody>() && !s.warned) {
            s.warned = true;
            Log::Warn("Joint on '" + j->gameObject().name + "' has no Rigidbody on its object: it joins nothing");
        }
        Rigidbody* b = j->connectedBody.get();
        // A joint from a body to itself is refused. Because wantsB stays true in that case, the
        // joint stays open instead of being tied to the world.
        if (b && (b->state().world != &owner || b == a)) b = nullptr;
        const bool wantsB = static_cast<bool>(j->connectedBody);
        if (b) s.lostBody = false;
        // Applies when the connected body has gone and the reference is empty; a new body in
        // connectedBody clears the mark above.
        if (s.lostBody && !wantsB) continue;
        const JointParams params = ParamsOf(*j);
        // Two kinematic bodies hold no joint: it is built from their poses once one of them moves freely
        // again (building it at every sync while both are held only churned the solver's list).
        const bool bothHeld = a && a->isKinematic() && b && b->isKinematic();
        // If a connected body is named but not ready yet, the joint waits for it. An empty
        // reference joins to the world at once.
        const bool ok = a && a->state().inWorld && (!wantsB || (b && b->state().inWorld)) && !bothHeld;
        // A changed body or setting drops the constraint, and the code below builds a new one in
        // the same pass from the present poses.
        if (s.constraint && (!ok || s.bodyA != a || s.bodyB != b || params != s.builtParams)) {
            world.removeConstraint(s.constraint.get());
            s.constraint.reset();
            s.bodyA = s.bodyB = nullptr;
        }
        if (s.constraint || !ok) continue;
        s.bodyA = a;
        s.bodyB = b;
        s.builtParams = params;
        s.constraint = BuildConstraint(*j, s);
        // Bullet's flag means the reverse of enableCollision: true turns off collisions between
        // the two joined bodies.
        if (s.constraint) world.addConstraint(s.constraint.get(), !j->enableCollision);
    }
}

void PhysicsWorld::Impl::WritePoses() {
    // ResolveTopology sorted the bodies with parents first, so a child is written after its parent
    // has moved it.
    for (auto* b : bodies) {
        BodyState& s = b->state();
        if (!s.inWorld) continue;
        Transform& t = b->transform();
        const Pose p = s.ObjectPose();
        t.SetPosition(p.position);
        t.SetRotation(p.rotation);
        t.previousStep.position = s.beforeStep.position;
        t.previousStep.rotation = s.beforeStep.rotation;
        t.previousStep.valid = true;
        // What the transform reads back, so only a real move counts as a teleport.
        s.written = {t.position(), t.rotation()};
        // Read after the two setters, so that TakeTeleports does not mistake this write for a move
        // by hand.
        s.writtenChanges = t.changeCount();
    }
    // Triggers riding on bodies follow them at once.
    for (auto* c : everyStep) {
        ColliderState& s = c->state();
        // Solid parts in this list have no object of their own and moved with the body's compound.
        if (!s.object || !s.body || !s.inWorld) continue;
        const glm::mat4& worldM = c->transform().localToWorldMatrix();
        if (NearlyEqual(worldM, s.lastWorld)) continue;
        // Shared with RebuildCollider, which then finds the pose current at the next Sync and does
        // not set it again.
        s.lastWorld = worldM;
        btTransform tr;
        tr.setOrigin(ToBt(glm::vec3(worldM * glm::vec4(s.built.center, 1.0f))));
        tr.setRotation(ToBt(c->transform().rotation()));
        s.object->setWorldTransform(tr);
        world.updateSingleAabb(s.object.get());
    }
}

// Finds the component behind a Bullet object. A collider with its own object is named directly by
// the tag; for a body the child index picks the part of the compound, whose user pointer is the
// collider. Null means there is nothing to report.
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    auto* tag = static_cast<const ObjectTag*>(obj->getUserPointer());
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    if (!tag->body) return nullptr;
    const BodyState& s = tag->body->state();
    const btCollisionShape* shape = s.body->getCollisionShape();
    if (!shape->isCompound()) return static_cast<Collider*>(shape->getUserPointer());
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (compound->getNumChildShapes() == 0) return nullptr;
    // Bullet can pass -1 or some other index that names no child, and the first part then stands
    // for the body.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) childIndex = 0;
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

// Compares the pairs touching now with those of the previous step and queues an event for the new
// ones. A pair that parts for a step and meets again counts as new.
void PhysicsWorld::Impl::GatherContacts() {
    PairSet& now = touchingNow;
    now.Clear();
    pending.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(i);
        const int points = man->getNumContacts();
        // The parts a point names repeat from point to point: the same pair again has been dealt with.
        int lastIndex0 = 0, lastIndex1 = 0;
        bool seenOne = false;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            // Touching: close enough, or the solver pushed on it this step (a contact found just
            // before impact that the step then closed).
            if (pt.getDistance() > kTouchDistance && pt.getAppliedImpulse() <= 0.0f) continue;
            if (seenOne && pt.m_index0 == lastIndex0 && pt.m_index1 == lastIndex1) continue;
            seenOne = true;
            lastIndex0 = pt.m_index0;
            lastIndex1 = pt.m_index1;
            Collider* a = ColliderOf(man->getBody0(), pt.m_index0);
            Collider* b = ColliderOf(man->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            // Bullet may list the two bodies in either order, so the key puts the lower address
            // first and one pair has one key. std::less gives a proper order for unrelated
            // pointers.
            const bool flip = std::less<const Collider*>()(b, a);
            const ContactKey key{flip ? b : a, flip ? a : b};
            // Several manifolds or points can name the same pair; the first one to touch supplies
            // the contact details.
            if (!now.Insert(key)) continue;
            if (touching.Contains(key)) continue;
            PendingContact pc;
            pc.a = a;
            pc.b = b;
            // Covers a collider whose trigger setting was changed after it was built, so neither
            // state leads to a collision event.
            pc.trigger = a->state().builtTrigger || b->state().builtTrigger || a->isTrigger() || b->isTrigger();
            if (!pc.trigger) {
                Rigidbody* ra = a->state().body;
                Rigidbody* rbb = b->state().body;
                // The velocities are those from before the step, as the solver has already changed
                // the current ones. A collider without a body counts as still.
                const glm::vec3 va = ra ? ra->state().velocityBeforeStep : glm::vec3(0.0f);
                const glm::vec3 vb = rbb ? rbb->state().velocityBeforeStep : glm::vec3(0.0f);
                const glm::vec3 point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
                const glm::vec3 normalOnB = ToGlm(pt.m_normalWorldOnB);
                // Each side hears of the other one, with its own velocity relative to it: if a
                // moves at 5 towards a still b, a is told 5 and b is told -5 along that direction.
                // Bullet's normal points from b towards a, so it is turned round for b.
                pc.forA = {b, &b->gameObject(), &b->transform(), rbb, va - vb, {point, normalOnB, pt.getDistance()}};
                pc.forB = {a, &a->gameObject(), &a->transform(), ra, vb - va, {point, -normalOnB, pt.getDistance()}};
            }
            pending.push_back(std::move(pc));
        }
    }
    // This step's set becomes the one to compare with next time, and the old set's memory is used
    // again.
    touching.Swap(now);
}

void PhysicsWorld::Impl::Deliver() {
    // The step's events move aside; both buffers keep their room from one step to the next.
    std::vector<PendingContact>& events = delivering;
    events.clear();
    // A handler that destroys an object makes OnObjectDestroyed erase from pending; with the
    // events moved out, that cannot disturb this loop.
    events.swap(pending);
    for (auto& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? e.a : e.b).get();
            Collider* other = (side == 0 ? e.b : e.a).get();
            // Either side may have gone (destroyed, deactivated) since the step or in a handler.
            if (!Live(self) || !Live(other)) break;
            Receivers(*self, receivers);
            for (auto& ref : receivers) {
                // Asked again before each call, because the previous handler may have removed
                // either collider.
                if (!Live(self) || !Live(other)) break;
                Component* comp = ref.get();
                if (!Receives(comp)) continue;
                if (e.trigger) comp->OnTriggerEnter(*other);
                else comp->OnCollisionEnter(side == 0 ? e.forA : e.forB);
            }
        }
    }
    events.clear();
}

// ---------------------------------------------------------------- raycasts

namespace {
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const PhysicsWorld::Impl& w, const btVector3& f, const btVector3& t, uint32_t m, bool trig,
                const btCollisionObject* ex)
        : world(w), from(f), to(t), mask(m), triggers(trig), exclude(ex) {
        // Accepts every group here, because a compound is filed under its body's layer while its
        // parts may be on others. The layer test is made per collider in addSingleResult.
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
        // The default sub-simplex cast is off by millimetres on large boxes; suspension needs better.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // The excluded object (a car's own body, for its wheels) is never tested at all.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != exclude && RayResultCallback::needsCollision(proxy);
    }
    const PhysicsWorld::Impl& world;
    btVector3 from, to;
    uint32_t mask;
    bool triggers;
    const btCollisionObject* exclude;
    btVector3 normal{0, 1, 0};
    Collider* collider = nullptr;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Returning the closest fraction so far turns a hit down without shortening the ray, so
        // farther objects are still found.
        if (r.m_collisionObject == exclude) return m_closestHitFraction;
        // For a compound Bullet gives the child's index in the triangle field; a simple shape may
        // come without this information.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = world.ColliderOf(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        if (!((mask >> ClampLayer(c->layer())) & 1u)) return m_closestHitFraction;
        if (!triggers && c->isTrigger()) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        // Bullet says whether the normal is already in world space; if not, the object's rotation
        // brings it there.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};
} // namespace

// Casts against the world as it stands, without Sync, so the caller must have brought it up to
// date. On a miss, hit is left untouched.
bool CastRay(PhysicsWorld& w, const glm::vec3& from, const glm::vec3& to, uint32_t mask, bool hitTriggers,
             const btCollisionObject* exclude, RaycastHit& hit) {
    PhysicsWorld::Impl& m = w.impl();
    const btVector3 f = ToBt(from), t = ToBt(to);
    RayCallback cb(m, f, t, mask, hitTriggers, exclude);
    m.world.rayTest(f, t, cb);
    if (!cb.collider) return false;
    const float len = glm::length(to - from);
    // The fraction runs from 0 to 1 along the ray: 0.25 on a ray of length 8 gives a distance of
    // 2.
    hit.distance = cb.m_closestHitFraction * len;
    hit.point = from + (to - from) * cb.m_closestHitFraction;
    hit.normal = glm::normalize(ToGlm(cb.normal));
    hit.collider = cb.collider;
    // Null when the collider stands alone.
    hit.rigidbody = cb.collider->state().body;
    hit.transform = &cb.collider->transform();
    return true;
}

namespace {

bool CastAlong(PhysicsWorld& w, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
               uint32_t layerMask, QueryTriggers triggers) {
    const float len = glm::length(direction);
    // Written as negated comparisons so that a NaN length is refused along with zero.
    if (!(len > 1e-9f) || !(maxDistance > 0.0f) || std::isnan(maxDistance)) return false;
    const float dist = std::min(maxDistance, kRayCap);
    // The direction need not have unit length: (0, 0, -2) with a distance of 5 ends 5 units along
    // -z.
    const glm::vec3 to = origin + direction / len * dist;
    return CastRay(w, origin, to, layerMask, triggers == QueryTriggers::Collide, nullptr, hit);
}

} // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
    // Lets a query see changes made since the last step, such as a moved wall or a new collider.
    Sync();
    return CastAlong(*this, origin, direction, hit, maxDistance, layerMask, triggers);
}

int PhysicsWorld::FirstBlockedSegment(const std::vector<glm::vec3>& points, RaycastHit& hit, uint32_t layerMask,
                                      QueryTriggers triggers) {
    if (points.size() < 2) return -1;
    // One Sync serves the whole path, since nothing changes between the casts.
    Sync();
    for (size_t i = 1; i < points.size(); ++i) {
        // The ray runs from the later point back to the earlier one, so hit.distance is measured
        // from points[i] and the hit is the one nearest to that end. The result is the index of
        // the blocked segment's end point. Two equal points have no length and count as clear.
        const glm::vec3 back = points[i - 1] - points[i];
        if (CastAlong(*this, points[i], back, hit, glm::length(back), layerMask, triggers)) return static_cast<int>(i);
    }
    return -1;
}

} // namespace gf
