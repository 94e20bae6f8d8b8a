#pragma once
// Data folders of a test's own under the temp directory: an empty one that the game's files go to
// while it lives, and one holding a save as a game closed earlier would have left it, with an
// engine started on it.
#include "game/save_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf::testing {

// A new empty folder, named `prefix`-<pid>-<clock> so that tests running side by side never share
// one; the data folder points at it until the object goes, then back where it was.
struct TempDataFolder {
    std::filesystem::path path;
    std::string previous;

    explicit TempDataFolder(const std::string& prefix) {
        path = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(path);
        previous = DataFolder::Path();
        DataFolder::Set(path.string());
    }
    ~TempDataFolder() {
        DataFolder::Set(previous);
        std::filesystem::remove_all(path);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    std::string File(const std::string& n) const { return (path / n).string(); }
    // The names of the files in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The engine on a data folder of its own: `Start` empties the folder `name`-<pid>, writes `saved`
// there (none: a first run) and makes an engine with `seed`, quiet in the log; the engine goes
// before the folder does.
struct EngineOnSave {
    std::string dir;
    std::optional<Engine> engine;

    EngineOnSave() = default;
    EngineOnSave(const EngineOnSave&) = delete;
    EngineOnSave& operator=(const EngineOnSave&) = delete;
    ~EngineOnSave() { Stop(); }

    // False when the save could not be written (the engine is made all the same).
    bool Start(const std::string& name, const std::optional<SaveData>& saved, uint32_t seed) {
        dir = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        DataFolder::Set(dir);
        DataFolder::Ensure();
        Log::SetQuiet(true);
        const bool written = !saved || SaveManager::SaveGameData(*saved);
        EngineConfig config;
        config.seed = seed;
        engine.emplace(config);
        return written;
    }
    void Stop() {
        engine.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

} // namespace gf::testing
