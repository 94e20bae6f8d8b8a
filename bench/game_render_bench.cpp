// The cost of drawing the real game's frame at 540 x 960: the scene built from assets/, a save at a
// soccer level with opponents, the bot playing until its man flies at the goal (three cars, three men,
// the name labels, the gauge gone, the goal and its ground), then that frame drawn again and again.
#include "app/autoplay.h"
#include "content/game_scene.h"
#include "game/save_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/overlay.h"
#include "platform/window/gl_context.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace gf;

constexpr int kGameW = 540, kGameH = 960;

void BM_RenderGameFrame(benchmark::State& state) {
    std::string why;
    auto gl = OffscreenGl::Create(kGameW, kGameH, &why, static_cast<int>(state.range(0)));
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->Bind();
    const auto dir = std::filesystem::temp_directory_path() / ("gf-game-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DataFolder::Set(dir.string());
    DataFolder::Ensure();
    Log::SetQuiet(true);
    SaveData save;
    save.level = 3;
    save.curLvlProgress = 3;
    SaveManager::SaveGameData(save);
    Engine engine{EngineConfig{5, true}};
    engine.System<Overlay>().screenSize = {kGameW, kGameH};
    BuildGameScene(engine);
    FILE* sink = std::tmpfile();
    StartAutoplay(engine, {1, 0.0, 5, sink});
    const double at = std::getenv("GF_GAME_BENCH_AT") ? std::atof(std::getenv("GF_GAME_BENCH_AT")) : 9.8;
    while (engine.time().timeDouble() < at) engine.Frame(1.0 / 30.0);
    Renderer renderer(engine);
    if (!renderer.Init()) {
        state.SkipWithError("renderer init failed");
        return;
    }
    renderer.Render(kGameW, kGameH);
    renderer.Finish();
    if (const char* dump = std::getenv("GF_BENCH_DUMP")) WritePng(dump, kGameW, kGameH, renderer.ReadPixels(kGameW, kGameH));
    for (auto _ : state) {
        renderer.Render(kGameW, kGameH);
        renderer.Finish();
    }
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["draws"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    std::fclose(sink);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderGameFrame)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
