/*
 * Turns collider components into Bullet collision shapes and tells the physics world when they
 * change. Enabling a collider registers it with the world's implementation and disabling takes it
 * out; in between, a setter marks the state and queues the collider, so no shape is rebuilt inside
 * the setter itself. Each concrete collider describes itself as a plain ShapeDesc in local units,
 * and BuildShape turns that description and a world scale into a Bullet shape. The ColliderState
 * owned by each collider carries the flags, the registration and the mesh buffers between these
 * steps.
 */
#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_state.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace gf {

// Setting tag.collider makes ObjectTag::isBody() false for this object. The offset is set by hand
// because btTransform's default constructor leaves its values uninitialised.
ColliderState::ColliderState(Collider& o) : owner(o) {
    tag.collider = &o;
    offsetInBody.setIdentity();
}
ColliderState::~ColliderState() = default;

Collider::Collider() : state_(std::make_unique<ColliderState>(*this)) {}
// Defined here because the header only forward-declares ColliderState, and unique_ptr needs the
// complete type to delete it.
Collider::~Collider() = default;

void Collider::OnEnable() { engine().System<PhysicsWorld>().impl().AddCollider(*this); }
void Collider::OnDisable() {
    if (state_->world) state_->world->impl().RemoveCollider(*this);
}

void Collider::Changed() {
    // Set even while unregistered, when there is no world to queue in, so the change is still on
    // record at the next registration.
    state_->settingsChanged = true;
    if (state_->world) state_->world->impl().Enqueue(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    Changed();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
    if (m == material_) return;
    material_ = m;
    Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The stored body holds only while registered and the topology is settled; otherwise the
    // hierarchy is searched afresh.
    if (state_->world && !state_->world->impl().topologyDirty) return state_->body;
    return GetComponentInParent<Rigidbody>();
}
const std::string& Collider::tag() const { return gameObject().tag; }
int Collider::layer() const { return gameObject().layer(); }

ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center_;
    // A size of (2, -4, 6) gives half extents (1, 2, 3).
    d.halfExtents = glm::abs(size_) * 0.5f;
    return d;
}

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center_;
    d.radius = std::abs(radius_);
    return d;
}

ShapeDesc AxialCollider::DescribeAs(ShapeDesc::Kind kind) const {
    ShapeDesc d;
    d.kind = kind;
    d.center = center_;
    d.radius = std::abs(radius_);
    d.height = std::abs(height_);
    d.direction = std::clamp(direction_, 0, 2);
    return d;
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    d.mesh = mesh_;
    return d;
}

namespace {
constexpr float kMinSize = 1e-3f;

float AxisScale(const glm::vec3& s, int dir) { return dir == 0 ? s.x : dir == 1 ? s.y : s.z; }
// The larger scale across the axis wins, keeping the cross-section round: scale (1, 2, 3) along y
// gives 3.
float RadialScale(const glm::vec3& s, int dir) {
    return dir == 0 ? std::max(s.y, s.z) : dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
}

std::unique_ptr<btCollisionShape> BuildMesh(ColliderState& st, const CollisionMesh& m, const glm::vec3& scale) {
    const size_t tris = m.indices.size() / 3;
    bool valid = tris > 0;
    // Checks every index, including leftovers that fill no triangle: 7 indices make 2 triangles,
    // yet a bad seventh rejects the mesh.
    for (uint32_t i : m.indices) valid = valid && i < m.vertices.size();
    if (!valid) {
        Log::Warn("MeshCollider on '" + st.owner.gameObject().name + "': empty mesh or index out of range; it collides with nothing");
        return nullptr;
    }
    // Bullet keeps pointers into these vectors instead of copying them, so they must stay
    // unchanged for as long as the shape is in use.
    st.meshVertices.clear();
    for (const auto& v : m.vertices) st.meshVertices.push_back(ToBt(v * scale));
    st.meshIndices.assign(m.indices.begin(), m.indices.begin() + static_cast<long>(tris * 3));
    btIndexedMesh im;
    im.m_numTriangles = static_cast<int>(tris);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(st.meshIndices.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = static_cast<int>(st.meshVertices.size());
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(st.meshVertices.data());
    im.m_vertexStride = sizeof(btVector3);
    im.m_indexType = PHY_INTEGER;
    im.m_vertexType = PHY_FLOAT;
    st.meshArray = std::make_unique<btTriangleIndexVertexArray>();
    st.meshArray->addIndexedMesh(im, PHY_INTEGER);
    return std::make_unique<btBvhTriangleMeshShape>(st.meshArray.get(), true);
}
} // namespace

// The description's centre is not applied here; the caller has to place the shape. Returns null
// for a missing or invalid mesh.
std::unique_ptr<btCollisionShape> BuildShape(ColliderState& st, const ShapeDesc& d, const glm::vec3& rawScale) {
    const glm::vec3 s = glm::abs(rawScale);
    std::unique_ptr<btCollisionShape> shape;
    switch (d.kind) {
    case ShapeDesc::Kind::Box:
        shape = std::make_unique<btBoxShape>(ToBt(glm::max(d.halfExtents * s, glm::vec3(kMinSize))));
        break;
    case ShapeDesc::Kind::Sphere:
        shape = std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), kMinSize));
        break;
    case ShapeDesc::Kind::Capsule: {
        const float r = std::max(d.radius * RadialScale(s, d.direction), kMinSize);
        // Bullet wants the distance between cap centres: height 2 with radius 0.5 leaves 1, and
        // height 0.8 clamps to 0, a sphere.
        const float cyl = std::max(d.height * AxisScale(s, d.direction) - 2.0f * r, 0.0f);
        if (d.direction == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d.direction == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
        else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        break;
    }
    case ShapeDesc::Kind::Cylinder: {
        const float r = std::max(d.radius * RadialScale(s, d.direction), kMinSize);
        const float h = std::max(d.height * AxisScale(s, d.direction) * 0.5f, kMinSize);
        if (d.direction == 0) shape = std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
        else if (d.direction == 1) shape = std::make_unique<btCylinderShape>(btVector3(r, h, r));
        else shape = std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
        break;
    }
    case ShapeDesc::Kind::Mesh:
        if (!d.mesh) {
            Log::Warn("MeshCollider on '" + st.owner.gameObject().name + "' has no mesh; it collides with nothing");
            return nullptr;
        }
        shape = BuildMesh(st, *d.mesh, s);
        break;
    }
    if (shape) shape->setUserPointer(&st.owner);
    return shape;
}

} // namespace gf
