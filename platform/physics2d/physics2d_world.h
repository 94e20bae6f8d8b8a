#pragma once
// The 2D physics world (Box2D), stepped on the same fixed step right after the 3D world.
// 2D lives in the world x/y plane: a 2D body moves its object in x and y and turns it about z.
#include "platform/core/engine.h"

#include <glm/glm.hpp>
#include <memory>

namespace gf {

class Physics2DWorld : public EngineSystem {
public:
    explicit Physics2DWorld(Engine& engine);
    ~Physics2DWorld() override;

    static constexpr int kOrder = 101;  // after the 3D world
    int order() const override { return kOrder; }

    glm::vec2 gravity() const;
    void SetGravity(const glm::vec2& g);

    // Brings bodies, fixtures and joints up to date with the scene; steps do this themselves.
    void Sync();

    void PhysicsStep(float dt) override;
    void OnObjectDestroyed(GameObject& obj) override;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace gf
