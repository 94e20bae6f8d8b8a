// What a level's launch angle costs to find, and one simulated throw.
#include "content/aim_tool.h"
#include "content/man_templates.h"

#include <benchmark/benchmark.h>

namespace {

const glm::vec3 kStart(0.0f, 1.2f, 0.0f);

void BM_SimulateThrow(benchmark::State& state) {
    const auto men = gf::LoadPlayerManTemplates();
    const glm::vec3 marker = kStart + glm::vec3(0.0f, 1.0f, static_cast<float>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(gf::SimulateThrow(men.at(0), kStart, marker, 20.0f).miss);
}
BENCHMARK(BM_SimulateThrow)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// Every man template, as a level would ask for its angle.
void BM_FindLaunchAngle(benchmark::State& state) {
    const auto men = gf::LoadPlayerManTemplates();
    const glm::vec3 marker = kStart + glm::vec3(0.0f, 1.0f, static_cast<float>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(gf::FindLaunchAngle(men, kStart, marker).angle);
    state.counters["men"] = static_cast<double>(men.size());
}
BENCHMARK(BM_FindLaunchAngle)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
