#pragma once
// The 3D physics world: steps Bullet on the engine's fixed step, keeps bodies and transforms
// in sync, filters pairs by layer, delivers trigger and collision events after the step.
// Get it with engine.System<PhysicsWorld>().
// Events reach the components of the collider's object and, for a collider on a child of a body,
// those of the body's object too; each new touching pair fires once per side, until the pair parts.
// A body with several colliders is filtered by its own object's layer; raycasts test each collider's.
#include "platform/core/engine.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

namespace gf {

class Collider;
class Rigidbody;
class Transform;

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

enum class QueryTriggers { Ignore, Collide };

class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    static constexpr int kOrder = 100;
    int order() const override { return kOrder; }

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

    // The layer collision matrix; every pair collides until content says otherwise.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const;
    // The layers that a collider on `layer` collides with, as a mask.
    uint32_t CollisionMask(int layer) const;

    // Nearest collider on a layer in layerMask along the ray, within maxDistance.
    // A zero direction finds nothing.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);

    // Along a path of points: the first i >= 1 whose ray from point i back to point i - 1 meets a collider
    // on a layer in layerMask, or -1. The world is brought up to date once for the whole path.
    int FirstBlockedSegment(const std::vector<glm::vec3>& points, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::Collide);

    // Brings bodies, shapes and joints up to date with the scene; steps do this themselves.
    void Sync();

    size_t bodyCount() const;

    void PhysicsStep(float dt) override;
    void AfterPhysicsStep() override;
    void OnObjectDestroyed(GameObject& obj) override;

    // Bookkeeping of the physics components.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    uint32_t ignore_[kLayerCount] = {};  // bit b of row a: layers a and b do not collide
};

} // namespace gf
