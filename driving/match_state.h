#pragma once
// What the match pieces read of the running match. The game manager, above them, owns and writes
// it; it derives from this, so the game's own names stay GameManager::MatchPlaying and
// GameManager::gameMode.
#include "driving/game_mode.h"

namespace gf {

struct MatchState {
    static inline GameMode gameMode = GameMode::Soccer;  // sport of the last normal level placed
    static inline bool MatchPlaying = false;
};

} // namespace gf
