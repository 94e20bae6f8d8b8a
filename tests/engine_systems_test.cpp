// Engine systems made on first use from inside another system's hook.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

int made = 0, stepped = 0;

template <int N>
struct LateSystem : EngineSystem {
    explicit LateSystem(Engine&) { ++made; }
    void AfterPhysicsStep() override { ++stepped; }
};

// Asks for many new systems while the engine walks its list of systems.
struct Spawner : EngineSystem {
    explicit Spawner(Engine& e) : engine(e) {}
    void AfterPhysicsStep() override {
        if (done) return;
        done = true;
        Spawn(std::make_integer_sequence<int, 24>{});
    }
    template <int... N>
    void Spawn(std::integer_sequence<int, N...>) { (engine.System<LateSystem<N>>(), ...); }
    Engine& engine;
    bool done = false;
};

// Runs after the spawner, so the walk goes on past it once the list has grown.
struct Tail : EngineSystem {
    explicit Tail(Engine&) {}
    int order() const override { return 10; }
    void AfterPhysicsStep() override { ++steps; }
    int steps = 0;
};

TEST(EngineSystems, ASystemMadeInsideAnotherSystemsHookJoinsFromTheNextPass) {
    made = stepped = 0;
    Engine engine;
    Tail& tail = engine.System<Tail>();
    engine.System<Spawner>();
    engine.Frame(0.02);  // the list grows many times over while it is being walked
    EXPECT_EQ(made, 24);
    EXPECT_EQ(tail.steps, 1);  // the systems after the spawner still had their turn
    const int before = stepped;
    engine.Frame(0.02);
    EXPECT_EQ(stepped - before, 24);
    EXPECT_EQ(tail.steps, 2);
}

} // namespace
} // namespace gf
