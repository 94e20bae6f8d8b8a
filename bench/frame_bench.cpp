// The cost of one engine frame (one physics step) with and without components.
#include "platform/core/engine.h"

#include <benchmark/benchmark.h>

namespace {

// The counters give each callback a little real work, and passing frames to DoNotOptimize keeps
// the compiler from dropping it.
struct Busy : gf::Component {
    int frames = 0, steps = 0;
    void Update() override { ++frames; }
    void FixedUpdate() override { ++steps; }
    void LateUpdate() override { benchmark::DoNotOptimize(frames); }
};

void BM_FrameEmpty(benchmark::State& state) {
    gf::Engine engine;
    for (auto _ : state) engine.Frame(0.02);
}
BENCHMARK(BM_FrameEmpty);

void BM_FrameWithComponents(benchmark::State& state) {
    gf::Engine engine;
    const int n = static_cast<int>(state.range(0));
    // Keep the argument a multiple of ten: 10000 gives 1000 objects with ten components each, and
    // the counter reports n itself.
    for (int i = 0; i < n / 10; ++i) {
        auto& obj = engine.scene().CreateObject("o");
        for (int k = 0; k < 10; ++k) obj.AddComponent<Busy>();
    }
    // An untimed frame, so first-frame work for the new components stays out of the figures.
    engine.Frame(0.02);
    for (auto _ : state) engine.Frame(0.02);
    state.counters["components"] = n;
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000);

} // namespace
