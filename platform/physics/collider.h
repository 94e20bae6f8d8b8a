#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or above it;
// without one it is static. Its shape and settings may be changed at any time: the next step picks them up.
#include "platform/core/component.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class GameObject;
class Transform;
class Rigidbody;
struct ColliderState;  // private to the physics implementation

struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;
    bool operator==(const PhysicsMaterial&) const = default;
};

// A triangle mesh for static level geometry, in the collider object's local space.
struct CollisionMesh {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// What a collider looks like to the physics implementation: sizes in local units (scale applies).
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Cylinder, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;          // sphere, capsule, cylinder
    float height = 1.0f;          // capsule (end to end), cylinder
    int direction = 1;            // capsule, cylinder: 0 = x, 1 = y, 2 = z
    std::shared_ptr<const CollisionMesh> mesh;
    bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // Triggers report entering colliders and push nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    const PhysicsMaterial& material() const { return material_; }
    void SetMaterial(const PhysicsMaterial& m);

    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;
    int layer() const;

    virtual ShapeDesc Describe() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    ColliderState& state() const { return *state_; }  // for the physics implementation only

protected:
    // The shape or its settings changed: the next step rebuilds what it must.
    void Changed();

private:
    std::unique_ptr<ColliderState> state_;
    bool isTrigger_ = false;
    PhysicsMaterial material_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const glm::vec3& c, const glm::vec3& s) : center_(c), size_(s) {}
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& c) { center_ = c; Changed(); }
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& s) { size_ = s; Changed(); }
    ShapeDesc Describe() const override;

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const glm::vec3& c, float r) : center_(c), radius_(r) {}
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& c) { center_ = c; Changed(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; Changed(); }
    ShapeDesc Describe() const override;

private:
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

// A round shape along one axis: a capsule or a cylinder. Height is end to end (a capsule's caps
// included); direction 0 = x, 1 = y, 2 = z.
class AxialCollider : public Collider {
public:
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& c) { center_ = c; Changed(); }
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; Changed(); }
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h; Changed(); }
    int direction() const { return direction_; }
    void SetDirection(int d) { direction_ = d; Changed(); }

protected:
    AxialCollider(const glm::vec3& c, float r, float h, int dir) : center_(c), radius_(r), height_(h), direction_(dir) {}
    ShapeDesc DescribeAs(ShapeDesc::Kind kind) const;

private:
    glm::vec3 center_;
    float radius_;
    float height_;
    int direction_;
};

class CapsuleCollider : public AxialCollider {
public:
    CapsuleCollider() : AxialCollider(glm::vec3(0.0f), 0.5f, 2.0f, 1) {}
    CapsuleCollider(const glm::vec3& c, float r, float h, int dir = 1) : AxialCollider(c, r, h, dir) {}
    ShapeDesc Describe() const override { return DescribeAs(ShapeDesc::Kind::Capsule); }
};

class CylinderCollider : public AxialCollider {
public:
    CylinderCollider() : AxialCollider(glm::vec3(0.0f), 0.5f, 1.0f, 1) {}
    CylinderCollider(const glm::vec3& c, float r, float h, int dir = 1) : AxialCollider(c, r, h, dir) {}
    ShapeDesc Describe() const override { return DescribeAs(ShapeDesc::Kind::Cylinder); }
};

// Static triangle mesh (level ground); on a non-kinematic body it is ignored with a log line.
class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const CollisionMesh> m) : mesh_(std::move(m)) {}
    const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const CollisionMesh> m) { mesh_ = std::move(m); Changed(); }
    ShapeDesc Describe() const override;

private:
    std::shared_ptr<const CollisionMesh> mesh_;
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // from the other collider towards the receiver
    float separation = 0.0f;
};

// Handed to OnCollisionEnter: everything refers to the other side of the contact.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;       // the other collider's body, if any
    glm::vec3 relativeVelocity{0.0f};     // receiver's velocity minus the other's, before the step
    ContactPoint contact;
};

} // namespace gf
