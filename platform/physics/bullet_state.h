#pragma once
// Private to platform/physics: the Bullet objects behind the physics components.
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_set>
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

    bool ownsObject() const { return object != nullptr; }
};

struct JointState {
    Joint* owner = nullptr;
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    std::vector<float> builtParams;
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
struct ContactKeyHash {
    size_t operator()(const ContactKey& k) const {
        return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<Rigidbody*> bodies;   // registration order, re-sorted parents first
    std::vector<Collider*> colliders;
    std::vector<Joint*> joints;
    std::vector<WheelCollider*> wheels;
    bool topologyDirty = true;
    bool filterDirty = false;
    struct WheelLink { WheelCollider* wheel; Rigidbody* body; bool warned = false; };
    std::vector<WheelLink> wheelLinks;

    std::unordered_set<ContactKey, ContactKeyHash> touching;  // pairs in contact after the last step
    std::vector<PendingContact> pending;

    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);

    void ResolveTopology();
    void RebuildColliders();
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
std::vector<float> JointParams(const Joint& j);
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
