// Driving content and the car phase: reading the car file, making one car (what a shop pick or the
// start-up load costs), and one physics step of a driving car with its gauge on a flat track.
#include "content/car_templates.h"
#include "content/speedometer_content.h"
#include "driving/car_controller.h"
#include "driving/speedometer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"

#include <benchmark/benchmark.h>

namespace {

using namespace gf;

void BM_LoadCarLibrary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadCarLibrary(CarsAssetPath()));
}
BENCHMARK(BM_LoadCarLibrary)->Unit(benchmark::kMillisecond);

void BM_MakeOneCar(benchmark::State& state) {
    Engine engine;
    const auto templates = MakeCarTemplates(LoadCarLibrary(CarsAssetPath()));
    const auto& t = templates[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        GameObject& car = engine.scene().Instantiate(t);
        engine.scene().Destroy(car);
        engine.scene().FlushDestroyed();
    }
}
BENCHMARK(BM_MakeOneCar)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_DrivingStep(benchmark::State& state) {
    Engine engine;
    Log::SetQuiet(true);
    GameObject& ground = engine.scene().CreateObject("Ground");
    ground.AddComponent<BoxCollider>(glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(40.0f, 1.0f, 100000.0f));
    Speedometer& gauge = BuildSpeedometer(engine);
    GameObject& obj = engine.scene().Instantiate(MakeCarTemplate(LoadCarLibrary(CarsAssetPath()), 0));
    auto* car = obj.GetComponent<CarController>();
    car->Init(&gauge, [] {});
    car->Reset_();
    car->Start_();
    for (auto _ : state) engine.Frame(0.02);  // one physics step each
    Log::SetQuiet(false);
}
BENCHMARK(BM_DrivingStep)->Unit(benchmark::kMicrosecond);

} // namespace
