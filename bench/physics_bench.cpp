// The cost of one physics step in a match (three cars on raycast wheels, three eleven-body rag-dolls
// in flight, a level of static colliders) through the engine's physics layer and in bare Bullet.
// BM_PhysicsLayerVsBare runs the two in alternating rounds and reports the median ratio of their
// processor times; it first checks that both scenes stand in the same poses after the same steps.
// On a loaded machine the times wander: bench/physics_instructions.sh counts the instructions of the
// same rounds under callgrind, which repeat whatever else runs.
#include "bench/bare/bullet_match.h"
#include "bench/match_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace gf::bench;

template <class Scene>
void StepRounds(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        if (step++ % kRelaunchEvery == 0) scene.Relaunch();
        scene.Step();
    }
    state.counters["statics"] = static_cast<double>(state.range(0));
}

void BM_PhysicsStepMatch(benchmark::State& state) { StepRounds<LayerMatch>(state); }
BENCHMARK(BM_PhysicsStepMatch)->Arg(kMatchStatics)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepMatchBare(benchmark::State& state) { StepRounds<BareBulletMatch>(state); }
BENCHMARK(BM_PhysicsStepMatchBare)->Arg(kMatchStatics)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

// This thread's processor time: on a shared machine, time spent waiting for a core is not the step's.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One round: a throw and the steps until the next one. Kept out of line so a profiler can tell
// the layer's rounds from the bare ones.
template <class Scene>
[[gnu::noinline]] double Round(Scene& scene) {
    const double t0 = ThreadSeconds();
    scene.Relaunch();
    for (int i = 0; i < kRelaunchEvery; ++i) scene.Step();
    return ThreadSeconds() - t0;
}
[[gnu::noinline]] double LayerRound(LayerMatch& m) { return Round(m); }
[[gnu::noinline]] double BareRound(BareBulletMatch& m) { return Round(m); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_PhysicsLayerVsBare(benchmark::State& state) {
    const int statics = static_cast<int>(state.range(0));
    {
        LayerMatch a(statics);
        BareBulletMatch b(statics);
        const float diff = PoseDifference(a, b, kPoseCheckSteps);
        state.counters["pose_diff"] = diff;
        if (diff > 1e-4f) {
            state.SkipWithError("the layer and bare Bullet part ways: their scenes are not the same");
            return;
        }
    }
    LayerMatch layer(statics);
    BareBulletMatch bare(statics);
    std::vector<double> layerTimes, bareTimes, ratios;
    bool layerFirst = true;
    for (auto _ : state) {
        // Alternate which goes first, so neither always runs on a warm cache.
        double l, b;
        if (layerFirst) { l = LayerRound(layer); b = BareRound(bare); }
        else { b = BareRound(bare); l = LayerRound(layer); }
        layerFirst = !layerFirst;
        layerTimes.push_back(l);
        bareTimes.push_back(b);
        ratios.push_back(l / b);
    }
    state.counters["layer_us"] = Median(layerTimes) / kRelaunchEvery * 1e6;
    state.counters["bare_us"] = Median(bareTimes) / kRelaunchEvery * 1e6;
    state.counters["ratio"] = Median(ratios);
    state.counters["statics"] = statics;
}
BENCHMARK(BM_PhysicsLayerVsBare)->Arg(kMatchStatics)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed number of rounds, for counting instructions under callgrind (bench/physics_instructions.sh).
BENCHMARK(BM_PhysicsLayerVsBare)->Arg(kMatchStatics)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
