// The frame clock, timers and routines on a driven clock.
#include "platform/camera/camera_drift.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/core/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace gf {
namespace {

// An empty component, needed because timers and routines are started on a component and belong to
// it.
struct Host : Component {};

// The default `dt` equals one physics step, so at time scale 1 `n` default frames also run `n`
// steps.
void RunFrames(Engine& e, int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) e.Frame(dt);
}

TEST(FrameClock, CountsWholeStepsAndHandsTheRendererTheFraction) {
    Engine e;
    e.Frame(0.05);  // 2.5 steps of time
    // Only whole steps run: 0.05 / 0.02 is 2.5, so two run and the remaining half step is reported
    // as alpha 0.5.
    EXPECT_EQ(e.time().physicsStepCount(), 2);
    EXPECT_NEAR(e.time().interpolationAlpha(), 0.5f, 1e-4f);
    // The remainder carries over: 0.01 left plus 0.01 new make one full step, so the count reaches
    // 3 and the fraction falls back to 0.
    e.Frame(0.01);
    EXPECT_EQ(e.time().physicsStepCount(), 3);
    EXPECT_NEAR(e.time().interpolationAlpha(), 0.0f, 1e-4f);
    // 1000 frames at 60 fps are exactly 1000/60 s: no drift in the step count.
    Engine f;
    RunFrames(f, 1000, 1.0 / 60.0);
    // 1000 / 60 s is 16.667 s, or 833.33 steps, so the count has a third of a step to spare before
    // rounding error could lower it.
    EXPECT_EQ(f.time().physicsStepCount(), 833);
}

TEST(FrameClock, AStallNeverMakesPhysicsJump) {
    Engine e;
    e.Frame(10.0);
    EXPECT_NEAR(e.time().deltaTime(), e.time().maximumDeltaTime, 1e-6f);
    EXPECT_LE(e.time().physicsStepCount(), static_cast<int64_t>(e.time().maximumDeltaTime / 0.02f) + 1);
    // Only the frame delta is clamped; the real-time clock still takes in the full ten seconds.
    EXPECT_NEAR(e.time().realtimeSinceStartup(), 10.0f, 1e-4f);
}

TEST(DecorativeClock, IsRealTimeUntilSlowedThenHaltsMotionWhereItIsAndGoesOnFromThere) {
    Engine e;
    auto& cam = e.scene().CreateObject("cam");
    auto& drift = cam.AddComponent<CameraDrift>();
    drift.amplitude = {0.4f, 0.2f, 0.3f};
    drift.period = 3.0f;
    RunFrames(e, 40, 1.0 / 30.0);
    // Left at 1 it is the unscaled clock to the bit, so every run that never slows it is unchanged.
    EXPECT_EQ(e.time().ambientTime(), e.time().unscaledTime());
    EXPECT_EQ(e.time().ambientDeltaTime(), e.time().unscaledDeltaTime());
    e.time().ambience = 0.0f;
    // One frame passes at ambience 0 before the pose is read, so `held` is a pose taken with the
    // decorative clock already stopped.
    e.Frame(1.0 / 30.0);
    const glm::vec3 held = cam.transform().position();
    const float steps = static_cast<float>(e.time().physicsStepCount());
    RunFrames(e, 90, 1.0 / 30.0);
    EXPECT_EQ(cam.transform().position(), held);
    EXPECT_GT(static_cast<float>(e.time().physicsStepCount()), steps);  // the game runs on
    // Woken, it moves on from the held pose by one frame's worth, not to where real time would put it.
    e.time().ambience = 1.0f;
    e.Frame(1.0 / 30.0);
    const float step = glm::length(cam.transform().position() - held);
    EXPECT_GT(step, 0.0f);
    // The limit is an eighth of the largest amplitude, 0.4, so a visible jump on waking would fail
    // here.
    EXPECT_LT(step, 0.05f);
}

TEST(TimeScaleZero, FreezesStepsTimersAndScaledWaitsButNotRealWaits) {
    // The counters are declared before the engine so that they outlive it: its timers and routines
    // hold references and pointers to them.
    int timer = 0, scaled = 0, real = 0, steps = 0;
    Engine e;
    auto& host = e.scene().CreateObject("h").AddComponent<Host>();
    host.Invoke("Timer", 0.5f, [&] { ++timer; });
    // The counter comes in as a parameter, not a capture. Parameters are copied into the coroutine
    // frame, while captures live in the lambda object, a temporary that is gone before the routine
    // first resumes.
    host.StartRoutine([](int* s) -> Routine { co_await WaitSeconds(0.5f); ++*s; }(&scaled));
    host.StartRoutine([](int* r) -> Routine { co_await WaitRealSeconds(0.5f); ++*r; }(&real));
    host.StartRoutine([](int* n) -> Routine { for (;;) { co_await NextPhysicsStep(); ++*n; } }(&steps));

    e.time().timeScale = 0.0f;
    RunFrames(e, 50);  // one real second
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(e.time().physicsStepCount(), 0);

    e.time().timeScale = 1.0f;
    // 26 frames are 0.52 s, one frame past the 0.5 s waits, so rounding cannot leave them just
    // short. None of the paused second counted towards them.
    RunFrames(e, 26);
    EXPECT_EQ(timer, 1);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(steps, 26);
}

TEST(Timers, RepeatAndCancelByName) {
    int a = 0, b = 0;
    Engine e;
    auto& host = e.scene().CreateObject("h").AddComponent<Host>();
    host.InvokeRepeating("A", 0.1f, 0.1f, [&] { ++a; });
    host.InvokeRepeating("B", 0.1f, 0.1f, [&] { ++b; });
    // Calls fall due at 0.1, 0.2, 0.3, 0.4 and 0.5 s, which makes five.
    RunFrames(e, 25);  // 0.5 s
    EXPECT_EQ(a, 5);
    EXPECT_TRUE(host.IsInvoking("A"));
    host.CancelInvoke("A");
    EXPECT_FALSE(host.IsInvoking("A"));
    RunFrames(e, 25);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 10);
    // Without a name it cancels every timer of the host, so B stops at 10 too.
    host.CancelInvoke();
    RunFrames(e, 25);
    EXPECT_EQ(b, 10);
}

TEST(Routines, WaitsOfOneFrameAndNested) {
    std::vector<int> log;
    Engine e;
    auto& host = e.scene().CreateObject("h").AddComponent<Host>();
    auto inner = [](std::vector<int>* l) -> Routine {
        l->push_back(2);
        co_await NextFrame();
        l->push_back(3);
    };
    host.StartRoutine([](std::vector<int>* l, auto innerFn) -> Routine {
        l->push_back(1);  // runs at once, up to its first wait
        // Awaiting a routine runs it at once up to its own first wait, hence 2 is logged before
        // any frame. When it ends, the outer one goes on in the same frame, so 3 and 4 arrive
        // together.
        co_await innerFn(l);
        l->push_back(4);
        co_await NextFrame();
        l->push_back(5);
    }(&log, inner));
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    e.Frame(0.02);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    e.Frame(0.02);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(e.scheduler().routineCount(), 0u);
}

// Counts destructions. As a local in a coroutine it shows when the frame is freed; a copy would be
// counted as well, so it is built in place.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

TEST(Routines, EndWithTheirOwnerDestroyedOrDeactivated) {
    int resumed = 0, framesFreed = 0;
    Engine e;
    // The loop never returns, so its Guard can only go when the coroutine frame is destroyed from
    // outside.
    auto loop = [](int* r, int* freed) -> Routine {
        Guard g{freed};
        for (;;) {
            co_await WaitSeconds(0.1f);
            ++*r;
        }
    };
    auto& a = e.scene().CreateObject("a");
    auto& hostA = a.AddComponent<Host>();
    hostA.StartRoutine(loop(&resumed, &framesFreed));
    hostA.Invoke("Late", 1.0f, [&] { resumed += 100; });
    // 0.2 s gives two waits of 0.1 s, and the 1 s timer is not yet due.
    RunFrames(e, 10);
    EXPECT_EQ(resumed, 2);
    e.scene().Destroy(a);
    // Two more seconds pass the timer's due time; had it survived its owner, `resumed` would have
    // grown by 100.
    RunFrames(e, 100);
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(framesFreed, 1);  // the coroutine frame was destroyed, locals and all

    auto& b = e.scene().CreateObject("b");
    auto& hostB = b.AddComponent<Host>();
    resumed = 0;
    hostB.StartRoutine(loop(&resumed, &framesFreed));
    hostB.Invoke("Late", 1.0f, [&] { resumed += 100; });
    b.SetActive(false);
    RunFrames(e, 100);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(framesFreed, 2);
    // A handle value of 0 means that no routine was started.
    EXPECT_EQ(hostB.StartRoutine(loop(&resumed, &framesFreed)).value, 0u);  // inactive: refused
}

TEST(Routines, AnOwnerDeactivatingItselfFromItsRoutineIsSafe) {
    int after = 0;
    Engine e;
    auto& obj = e.scene().CreateObject("a");
    auto& host = obj.AddComponent<Host>();
    host.StartRoutine([](GameObject* o, int* a) -> Routine {
        co_await NextFrame();
        // Deactivation ends the owner's routines, this one included, but its frame is still
        // executing. Freeing it here would pull the parameters from under the next line, so it has
        // to last until the routine suspends.
        o->SetActive(false);
        ++*a;  // the running frame finishes this step, then is gone
        co_await NextFrame();
        *a += 10;
    }(&obj, &after));
    RunFrames(e, 5);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(e.scheduler().routineCount(), 0u);
}

TEST(Random, RangesIncludeAndExcludeTheirEnds) {
    Random r(42);
    bool sawMin = false;
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        sawMin |= v == 3;
        const float f = r.Range(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.5f);
    }
    EXPECT_TRUE(sawMin);
    // An empty integer range gives back its bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
    SystemRandom s(1);
    for (int i = 0; i < 1000; ++i) {
        const int v = s.Next(3);
        ASSERT_TRUE(v >= 0 && v < 3);
    }
}

TEST(Pointer, LatchesEventsPerFrame) {
    Pointer p;
    p.Press({10, 20});
    p.Release({10, 20});  // a quick tap inside one frame still counts
    // BeginFrame turns what arrived since the last call into this frame's state; `down` lasts for
    // that one frame.
    p.BeginFrame();
    EXPECT_TRUE(p.down());
    EXPECT_FALSE(p.held());
    p.BeginFrame();
    EXPECT_FALSE(p.down());

    InputScript script;
    ASSERT_TRUE(script.Parse("# drive\n0.5 tap 100 200\n1.0 press 5 6\n1.2 move 7 8\n1.5 release\n"));
    Pointer q;
    script.Feed(0.5, q);
    q.BeginFrame();
    EXPECT_TRUE(q.down());
    script.Feed(0.52, q);
    q.BeginFrame();
    EXPECT_FALSE(q.held());
    // One call delivers all that is due by 1.3, the press at 1.0 and the move at 1.2, while the
    // release at 1.5 stays pending.
    script.Feed(1.3, q);
    q.BeginFrame();
    EXPECT_TRUE(q.held());
    EXPECT_EQ(q.position(), glm::vec2(7, 8));
    std::string error;
    EXPECT_FALSE(script.Parse("1.0 jump 1 2\n", &error));
    EXPECT_NE(error.find("jump"), std::string::npos);
    EXPECT_FALSE(script.Parse("1.0 tap 1\n", &error));
}

TEST(InputScript, HideAndShowGoToTheVisibilityHandlerAndTheClockRunsOnWhileGameTimeStandsStill) {
    InputScript script;
    ASSERT_TRUE(script.Parse("1.0 hide\n1.5 show\n"));
    std::vector<bool> seen;
    const std::function<void(bool)> onVisibility = [&](bool shown) { seen.push_back(shown); };
    Pointer p;
    script.Feed(1.2, p, &onVisibility);
    // Each event is delivered once: this call brings only the show, not the hide again.
    script.Feed(1.6, p, &onVisibility);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(script.finished());

    ScriptClock clock;
    clock.Advance(0.0, 2.0, 2.0);
    EXPECT_DOUBLE_EQ(clock.now(), 2.0);
    clock.Advance(2.0, 2.0, 0.5);  // a tutorial holds game time: the script goes on in real time
    EXPECT_DOUBLE_EQ(clock.now(), 2.5);
    clock.Advance(2.0, 2.2, 0.2);  // game time runs again behind the script: it waits for it
    EXPECT_DOUBLE_EQ(clock.now(), 2.5);
    // Game time has overtaken the script, so the clock follows it to 3.0 and does not add the 0.8
    // to 2.5, which would give 3.3.
    clock.Advance(2.2, 3.0, 0.8);
    EXPECT_DOUBLE_EQ(clock.now(), 3.0);
}

} // namespace
} // namespace gf
