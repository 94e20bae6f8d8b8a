#pragma once
// The scene singleton that owns the track's centre planes.
#include "game/game_mode.h"
#include "platform/core/component.h"

namespace gf {

class World : public Component {
public:
    static inline World* Instance = nullptr;
    // Hides the centre planes for a normal swimming-pool level, shows them otherwise.
    virtual void CheckSwimmingPool(GameMode mode, bool bonusLvl) = 0;
};

} // namespace gf
