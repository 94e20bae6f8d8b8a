#pragma once
// Private to platform/physics: the Bullet objects behind the physics components.
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace gf {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The user pointer of every Bullet collision object.
struct ObjectTag {
    Rigidbody* body = nullptr;      // the body this object is or follows
    Collider* collider = nullptr;   // set for single-collider objects (statics, triggers)
    bool isBody() const { return collider == nullptr; }
};

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyState {
    explicit BodyState(Rigidbody& owner);
    ~BodyState();

    Rigidbody& owner;
    PhysicsWorld* world = nullptr;  // set while registered
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;  // compound of the colliders, or empty
    ObjectTag tag;
    btVector3 localInertia{1, 1, 1};
    bool inWorld = false;
    bool shapeDirty = true;
    bool comSet = false;
    glm::vec3 com{0.0f};        // local, unscaled
    glm::vec3 comOffset{0.0f};  // com in world units along the body's axes
    std::vector<Collider*> colliders;  // solid colliders making up the shape
    Pose written;               // the transform pose as physics last left it
    uint32_t writtenChanges = 0;  // the transform's change count then
    bool hasWritten = false;
    bool moveToPosition = false, moveToRotation = false;
    Pose moveTarget;
    Pose beforeStep;
    glm::vec3 velocityBeforeStep{0.0f};
    int depth = 0;
    int builtLayer = -1;
    bool readd = false;         // flags or shape changed: re-enter the world
    glm::vec3 builtScale{1.0f};
    bool meshWarned = false;

    Pose ObjectPose() const;  // from the Bullet body
    void SetObjectPose(const Pose& p, bool teleport);
    void ApplyMassProps();
    void ApplyDamping();
};

struct ColliderState {
    explicit ColliderState(Collider& owner);
    ~ColliderState();

    Collider& owner;
    PhysicsWorld* world = nullptr;  // set while registered
    Rigidbody* body = nullptr;      // attached body as last resolved
    ShapeDesc built;                // what the shape was made from
    bool builtTrigger = false;
    PhysicsMaterial builtMaterial;
    glm::vec3 builtScale{1.0f};
    bool dirty = true;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  // own object: static or trigger
    ObjectTag tag;
    glm::mat4 lastWorld{0.0f};
    btTransform offsetInBody;  // child transform within the body's shape
    glm::mat4 lastRelative{0.0f};  // pose within the body as last built
    int builtLayer = -1;
    bool inWorld = false;
    bool buildFailed = false;  // logged once; retried when the description changes
    uint64_t serial = 0;       // registration order, which is the order the world takes changes in
    bool polled = false;       // a part of a body or a trigger riding one: looked at every step
    bool queued = false;       // on its own: waits in the world's queue to be looked at
    bool watching = false;     // its transform reports moves
    bool settingsChanged = true;  // a setter ran since its shape was last looked at
    bool builtOnBody = false;     // a part on its body's own object: its pose within the body is fixed

    bool ownsObject() const { return object != nullptr; }
};

// What a joint was built from, so a change of any setting reconnects it.
struct JointParams {
    std::array<float, 15> values{};
    int count = 0;
    bool operator==(const JointParams& o) const {
        return count == o.count && std::equal(values.begin(), values.begin() + count, o.values.begin());
    }
};

struct JointState {
    Joint* owner = nullptr;
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    JointParams builtParams;
    Rigidbody* ownBody = nullptr;  // the Rigidbody on the joint's object, as of the last topology
    const HingeJoint* hinge = nullptr;          // what kind of joint it is, found once
    const CharacterJoint* character = nullptr;
    glm::vec3 connectedAnchor{0.0f};
    bool registered = false;
    bool lostBody = false;  // its connected body went away: stays loose until given a new one
    bool warned = false;
};

struct PendingContact {
    Ref<Collider> a, b;
    bool trigger = false;
    Collision forA, forB;
};

struct ContactKey {
    const Collider* a;
    const Collider* b;
    bool operator==(const ContactKey&) const = default;
};

// A set of collider pairs that keeps its storage from one step to the next.
class PairSet {
public:
    bool Insert(const ContactKey& k);  // false when it was there already
    bool Contains(const ContactKey& k) const;
    void Clear();
    void Swap(PairSet& other) noexcept {
        keys_.swap(other.keys_);
        slots_.swap(other.slots_);
    }
    template <class F>
    void EraseIf(F&& doomed) {
        if (std::erase_if(keys_, doomed) > 0) Rehash(slots_.size());
    }
    size_t size() const { return keys_.size(); }

private:
    size_t Slot(const ContactKey& k) const;
    void Rehash(size_t slots);
    std::vector<ContactKey> keys_;
    std::vector<int32_t> slots_;  // open addressing: an index into keys_, or -1
};

struct WheelContact {
    WheelCollider* wheel;
    Rigidbody* body;
    float travel;
    glm::vec3 up;
};

// Bullet's own pools hold 4,096 contact manifolds and as many pair algorithms (4.4 MB, every page
// written when the world is made); a match uses under 200 manifolds and 450 algorithms. Any beyond
// the pools come from the heap, so this sizes memory, not what the world can hold.
inline btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config{CollisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<Rigidbody*> bodies;   // registration order, re-sorted parents first
    std::vector<Collider*> colliders;  // registration order
    std::vector<Joint*> joints;
    std::vector<WheelCollider*> wheels;
    bool topologyDirty = true;
    bool filterDirty = false;
    struct WheelLink { WheelCollider* wheel; Rigidbody* body; bool warned = false; };
    std::vector<WheelLink> wheelLinks;
    uint64_t nextSerial = 1;

    // Colliders on a body (parts of its shape, riding triggers) are looked at every step; those on
    // their own (statics, loose triggers) only once queued: when added, changed, moved or re-layered.
    std::vector<Collider*> polled;  // by serial
    std::vector<Collider*> riding;  // the riding triggers among them
    std::vector<Collider*> queue;
    std::vector<Collider*> work;    // one Sync's colliders, by serial

    PairSet touching;  // pairs in contact after the last step
    PairSet touchingNow;
    std::vector<PendingContact> pending;
    std::vector<PendingContact> delivering;
    std::vector<Ref<Component>> receivers;
    std::vector<std::pair<Rigidbody*, int>> wheelGrounded;
    std::vector<WheelContact> wheelContacts;

    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    void Enqueue(Collider& c);
    void ResolveTopology();
    void TakeMoves();
    void RebuildColliders();
    void RebuildCollider(Collider& c);
    void RebuildBody(Rigidbody& rb);
    void TakeTeleports();
    void PushPoses();
    void SyncJoints();
    void WritePoses();
    void GatherContacts();
    void Deliver();
    void Forget(const Collider& c);
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
};

// Builds the Bullet shape of a collider's description at a world scale.
std::unique_ptr<btCollisionShape> BuildShape(ColliderState& st, const ShapeDesc& d, const glm::vec3& scale);
// Joint constraint building, in joints.cpp.
JointParams ParamsOf(const Joint& j);
std::unique_ptr<btTypedConstraint> BuildConstraint(Joint& j, JointState& st);
// Raycast suspension and tyre forces for every wheel, before the step.
class WheelSolver {
public:
    static void Apply(PhysicsWorld& world, const std::vector<PhysicsWorld::Impl::WheelLink>& wheels, float dt);
};
// Nearest hit along a ray, skipping one body; used by wheels.
bool CastRay(PhysicsWorld& world, const glm::vec3& from, const glm::vec3& to, uint32_t mask, bool hitTriggers,
             const btCollisionObject* exclude, RaycastHit& hit);

} // namespace gf
