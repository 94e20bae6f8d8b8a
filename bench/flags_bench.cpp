// The start-up cost of drawing every shipped flag, and of one nickname and flag pick.
#include "content/bot_names_content.h"
#include "content/countries_content.h"
#include "content/flag_painter.h"
#include "platform/core/random.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PaintShippedFlags(benchmark::State& state) {
    // The designs are loaded before the timed loop, so only painting is measured. One iteration
    // paints the whole set; divide the time by the "flags" counter to get the cost of one flag.
    const auto designs = gf::LoadFlagDesigns(gf::CountriesAssetPath());
    for (auto _ : state) {
        for (const auto& d : designs) {
            // The height is fixed and the width follows the design's aspect. Adding 0.5 before the
            // cast rounds to the nearest pixel: 95.6 becomes 96, not 95.
            const int w = static_cast<int>(gf::FLAGHEIGHT * d.aspect + 0.5f);
            auto img = gf::PaintFlag(d, w, gf::FLAGHEIGHT);
            benchmark::DoNotOptimize(img.data());
        }
    }
    state.counters["flags"] = static_cast<double>(designs.size());
}
BENCHMARK(BM_PaintShippedFlags)->Unit(benchmark::kMillisecond);

void BM_LoadNicknames(benchmark::State& state) {
    for (auto _ : state) {
        auto names = gf::LoadBotNames(gf::BotNamesAssetPath());
        benchmark::DoNotOptimize(names.List(0).data());
    }
}
BENCHMARK(BM_LoadNicknames)->Unit(benchmark::kMillisecond);

void BM_ReturnRandomName(benchmark::State& state) {
    const auto names = gf::LoadBotNames(gf::BotNamesAssetPath());
    // A fixed seed gives repeated runs the same starting state for their picks.
    gf::Random random(5);
    for (auto _ : state) benchmark::DoNotOptimize(names.ReturnRandomName(random));
}
BENCHMARK(BM_ReturnRandomName);

} // namespace
