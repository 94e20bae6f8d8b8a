// The cost of the bowling and bonus targets: building the biggest rack, one physics step while its
// pins tumble, and building and turning a bonus wheel.
#include "content/bowling_content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include <benchmark/benchmark.h>

namespace {

const gf::BowlingContent& Bowling() {
    static const gf::BowlingContent c = gf::LoadBowlingContent(gf::BowlingAssetPath());
    return c;
}

void Field(gf::Engine& e) {
    gf::GameObject& f = e.scene().CreateObject("Field");
    f.transform().SetLocalPosition({0, -0.5f, 150});
    f.AddComponent<gf::BoxCollider>(glm::vec3(0.0f), glm::vec3(120, 1, 160));
}

void BM_BuildBiggestRack(benchmark::State& state) {
    gf::Log::SetQuiet(true);
    const gf::PinSetDesc& set = Bowling().levels.back();
    gf::Engine e;
    for (auto _ : state) {
        gf::GameObject& root = e.scene().CreateObject("Level");
        gf::BuildPins(root, Bowling().pin, set);
        e.scene().Destroy(root);
        e.scene().FlushDestroyed();
    }
    state.counters["pins"] = static_cast<double>(set.spots.size());
}
BENCHMARK(BM_BuildBiggestRack);

// A man-heavy ball ploughs through the biggest rack; each iteration is one frame of one step.
void BM_StepWhilePinsTumble(benchmark::State& state) {
    gf::Log::SetQuiet(true);
    const gf::PinSetDesc& set = Bowling().levels.back();
    gf::Engine e;
    Field(e);
    gf::BuildPins(e.scene().CreateObject("Level"), Bowling().pin, set);
    gf::GameObject& ball = e.scene().CreateObject("Ball");
    ball.transform().SetLocalPosition(set.origin + glm::vec3(0, 1.0f, -4.0f));
    ball.AddComponent<gf::SphereCollider>(glm::vec3(0.0f), 0.45f);
    auto& rb = ball.AddComponent<gf::Rigidbody>();
    rb.SetMass(10.6f);
    rb.SetVelocity({0, 0, 18});
    for (int i = 0; i < 12; ++i) e.Frame(0.02);  // into the rack
    int frames = 0;
    for (auto _ : state) {
        e.Frame(0.02);
        if (++frames == 150) {  // keep measuring contacts, not pins at rest
            state.PauseTiming();
            rb.MovePosition(set.origin + glm::vec3(0, 1.0f, -4.0f));
            rb.SetVelocity({0, 0, 18});
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["pins"] = static_cast<double>(set.spots.size());
}
BENCHMARK(BM_StepWhilePinsTumble);

void BM_TurningWheelStep(benchmark::State& state) {
    gf::Log::SetQuiet(true);
    static const gf::BonusContent bonus = gf::LoadBonusContent(gf::BonusAssetPath());
    gf::Engine e;
    const gf::WheelDesc& w = bonus.wheels.at(2);
    gf::BuildSpinWheel(e.scene().CreateObject("Level"), w);
    for (auto _ : state) e.Frame(0.02);
    state.counters["sectors"] = static_cast<double>(w.sectors.size());
}
BENCHMARK(BM_TurningWheelStep);

} // namespace
