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

TEST(EngineSystems, ASystemMadeInsideAnotherSystemsHookJoinsFromTheNextPass) {
    made = stepped = 0;
    Engine engine;
    engine.System<Spawner>();
    engine.Frame(0.02);  // the list grows many times over while it is being walked
    EXPECT_EQ(made, 24);
    const int before = stepped;
    engine.Frame(0.02);
    EXPECT_EQ(stepped - before, 24);
}

} // namespace
} // namespace gf
