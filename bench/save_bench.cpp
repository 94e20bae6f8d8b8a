// One save (encode the record and replace dat.sm durably) and one load (read and decode it).
#include "game/save_manager.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A record as a player has it after a while: a name, a few sports and cars done.
gf::SaveData PlayedRecord() {
    gf::SaveData d;
    d.level = 38;
    d.car = 12;
    d.playerName = "Player Одиннадцать";
    *d.progress = {true, true, false, false, false};
    for (int i = 0; i < 35; i += 3) (*d.unlockCars)[static_cast<size_t>(i)] = true;
    d.curLvlProgress = 5;
    d.gameMode = gf::GameMode::Bowling;
    d.coin = 4250;
    d.gamesPlayed = 61;
    return d;
}

struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("gf-bench-save-" + std::to_string(::getpid()));
    BenchFolder() {
        fs::create_directories(path);
        gf::DataFolder::Set(path.string());
    }
    ~BenchFolder() { fs::remove_all(path); }
};

void BM_SaveGameData(benchmark::State& state) {
    BenchFolder folder;
    gf::SaveData d = PlayedRecord();
    for (auto _ : state) {
        ++d.gamesPlayed;
        if (!gf::SaveManager::SaveGameData(d)) state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(gf::SaveManager::Encode(d).size());
}
BENCHMARK(BM_SaveGameData)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadGameData(benchmark::State& state) {
    BenchFolder folder;
    const gf::SaveData d = PlayedRecord();
    gf::SaveManager::SaveGameData(d);
    for (auto _ : state) {
        gf::SaveData back = gf::SaveManager::LoadGameData();
        benchmark::DoNotOptimize(back);
        if (back.gamesPlayed != d.gamesPlayed) state.SkipWithError("the load did not give the record back");
    }
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMicrosecond);

// The serialisation alone, to tell it apart from the disk's share of a save.
void BM_EncodeRecord(benchmark::State& state) {
    const gf::SaveData d = PlayedRecord();
    for (auto _ : state) benchmark::DoNotOptimize(gf::SaveManager::Encode(d));
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMicrosecond);

} // namespace
