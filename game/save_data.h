#pragma once
// The player's lasting progress, one record in the save file.
#include "driving/game_mode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gf {

using FlagList = std::vector<bool>;

// A value record: copies share the two flag lists, as the game's readers expect.
// Default-constructed, it is the record of a first run.
struct SaveData {
    static constexpr int kFirstRunCarCount = 35;

    int32_t level = 1;
    int32_t car = 0;
    std::optional<std::string> playerName = "Player";  // a record from elsewhere may hold no name
    std::shared_ptr<FlagList> progress = std::make_shared<FlagList>(kGameModeCount, false);  // sport finished
    std::shared_ptr<FlagList> unlockCars = FirstRunCars();
    int32_t curLvlProgress = 1;
    GameMode gameMode = GameMode::Soccer;
    int32_t coin = 0;
    int32_t gamesPlayed = 0;

    static std::shared_ptr<FlagList> FirstRunCars() {
        auto cars = std::make_shared<FlagList>(kFirstRunCarCount, false);
        (*cars)[0] = true;
        return cars;
    }
};

// Same contents, the flag lists compared by value.
bool operator==(const SaveData& a, const SaveData& b);

} // namespace gf
