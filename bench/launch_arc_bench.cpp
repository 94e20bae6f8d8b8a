// One frame of aiming in the practice range: the arc line with its raycasts over a placed soccer
// level, and the particle row's redraw.
#include "content/game_scene.h"
#include "driving/launch_arc_render.h"
#include "driving/launch_arc_render_particles.h"
#include "game/game_manager.h"
#include "game/practice_range.h"
#include "game/zone_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The game scene with its first level placed, and the range open on it.
struct PracticeScene {
    gf::Engine engine{gf::EngineConfig{.seed = 3, .headless = true}};
    gf::PracticeRange* range = nullptr;
    PracticeScene() {
        const auto dir = std::filesystem::temp_directory_path() / "gf-bench-arc";
        std::filesystem::remove_all(dir);
        gf::DataFolder::Set(dir.string());
        gf::Log::SetQuiet(true);
        gf::BuildGameScene(engine);
        for (int i = 0; i < 15; ++i) engine.Frame(1.0 / 30.0);
        range = gf::GameManager::Instance->GetComponent<gf::PracticeRange>();
        range->Open(gf::GameMode::Soccer);
        for (int i = 0; i < 15; ++i) engine.Frame(1.0 / 30.0);
    }
};

void BM_RenderArcOverTheGoal(benchmark::State& state) {
    PracticeScene scene;
    gf::LaunchArcRender& arc = *scene.range->launchArc;
    float angle = 5.0f;
    for (auto _ : state) {
        const gf::PracticeRange::Aim aim = scene.range->AimAt(angle);
        arc.Show(aim.speed, aim.start);
        arc.RenderArc(aim.elevation);
        benchmark::DoNotOptimize(arc.ArcArray().back());
        angle = angle > 40.0f ? 5.0f : angle + 0.5f;  // the gauge's sweep, cut and uncut
    }
}
BENCHMARK(BM_RenderArcOverTheGoal)->Unit(benchmark::kMicrosecond);

void BM_ParticleArcRedraw(benchmark::State& state) {
    gf::Engine engine{gf::EngineConfig{.seed = 3, .headless = true}};
    gf::GameObject& obj = engine.scene().CreateObject("Dots");
    obj.SetActive(false);
    auto& fx = obj.AddComponent<gf::ParticleSystem>();
    auto& dots = obj.AddComponent<gf::LaunchArcRenderParticles>();
    dots.theParticleSystem = &fx;
    dots.velocity = 20.0f;
    dots.angle = 30.0f;
    obj.SetActive(true);
    for (auto _ : state) {
        dots.RenderArc();
        benchmark::DoNotOptimize(fx.particles().data());
    }
}
BENCHMARK(BM_ParticleArcRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
