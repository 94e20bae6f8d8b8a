// Engine systems made on first use from inside another system's hook.
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace gf {
namespace {

template <int N>
struct Counter : EngineSystem {
    explicit Counter(Engine&) {}
    int order() const override { return N; }
    void AfterLateUpdate() override { ++frames; }
    int frames = 0;
};

// Asks for a handful of new systems in its hook, as a handler's first use of a service does.
struct Maker : EngineSystem {
    explicit Maker(Engine& e) : engine(e) {}
    void AfterPhysicsStep() override { Make(std::make_integer_sequence<int, 24>{}); }
    template <int... I>
    void Make(std::integer_sequence<int, I...>) {
        (engine.System<Counter<I % 2 ? -1 - I : 1 + I>>(), ...);
    }
    Engine& engine;
};

TEST(EngineSystems, ASystemMadeInsideAHookJoinsWithoutDisturbingTheWalk) {
    Engine e;
    e.System<Maker>();
    e.System<Counter<50>>();  // walked after the maker, in the list its hook replaces
    e.Frame(0.02);
    e.Frame(0.02);
    EXPECT_EQ(e.System<Counter<1>>().frames, 2);
    EXPECT_EQ(e.System<Counter<-24>>().frames, 2);
    EXPECT_EQ(e.System<Counter<50>>().frames, 2);
}

// Each engine has its own systems: a lookup made in one engine never hands out another's, nor one
// of an engine that is gone.
TEST(EngineSystems, EachEngineFindsOnlyItsOwnSystems) {
    auto first = std::make_unique<Engine>();
    Counter<7>& mine = first->System<Counter<7>>();
    mine.frames = 5;
    EXPECT_EQ(first->FindSystem<Counter<7>>(), &mine);
    EXPECT_EQ(&first->System<Counter<7>>(), &mine);

    Engine second;
    EXPECT_EQ(second.FindSystem<Counter<7>>(), nullptr);
    Counter<7>& theirs = second.System<Counter<7>>();
    EXPECT_NE(&theirs, &mine);
    EXPECT_EQ(theirs.frames, 0);
    EXPECT_EQ(first->FindSystem<Counter<7>>(), &mine);

    first.reset();
    Engine third;
    EXPECT_EQ(third.FindSystem<Counter<7>>(), nullptr);
    EXPECT_EQ(third.System<Counter<7>>().frames, 0);
    EXPECT_EQ(second.FindSystem<Counter<7>>(), &theirs);
}

} // namespace
} // namespace gf
