#pragma once
// The sport of a level. Sports are played and unlocked in this order; Golf is followed by Soccer.
#include <cstdint>

namespace gf {

enum class GameMode : int32_t {
    Soccer = 0,
    BasketBall = 1,
    Bowling = 2,
    SwimmingPool = 3,
    Golf = 4,
};

constexpr int kGameModeCount = 5;

// The sports' names as the save, the logs and the bot's lines write them.
inline constexpr const char* kGameModeNames[kGameModeCount] = {"Soccer", "BasketBall", "Bowling", "SwimmingPool",
                                                               "Golf"};

constexpr bool IsGameMode(int32_t v) { return v >= 0 && v < kGameModeCount; }

} // namespace gf
