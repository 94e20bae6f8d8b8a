// The processor cost of one picture of the untouched main menu at 540 x 960, the screen a player
// leaves open: the scene built from assets/ and a fresh save, run past its start, then drawn while
// the engine runs on (the camera breathes, the parked car idles and puffs). Counts the processor
// time of every thread (a software renderer's own among them), not the wall time, so other work on
// the machine moves the figure less.
#include "content/game_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/overlay.h"
#include "platform/window/gl_context.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace gf;

constexpr int kMenuW = 540, kMenuH = 960;

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_RenderMenuPicture(benchmark::State& state) {
    std::string why;
    auto gl = OffscreenGl::Create(kMenuW, kMenuH, &why, 0);
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->Bind();
    const auto dir = std::filesystem::temp_directory_path() / ("gf-menu-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    DataFolder::Set(dir.string());
    DataFolder::Ensure();
    Log::SetQuiet(true);
    Engine engine{EngineConfig{5, false}};
    engine.System<Overlay>().screenSize = {kMenuW, kMenuH};
    BuildGameScene(engine);
    Renderer renderer(engine);
    if (!renderer.Init()) {
        state.SkipWithError("renderer init failed");
        return;
    }
    while (engine.time().timeDouble() < 9.0) {
        engine.Frame(1.0 / 30.0);
        renderer.Render(kMenuW, kMenuH);
    }
    renderer.Finish();
    double cpu = 0.0;
    for (auto _ : state) {
        engine.Frame(1.0 / 30.0);
        const double t0 = ProcessSeconds();
        renderer.Render(kMenuW, kMenuH);
        renderer.Finish();
        cpu += ProcessSeconds() - t0;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["draws"] = renderer.stats().drawCalls;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderMenuPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(150)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
