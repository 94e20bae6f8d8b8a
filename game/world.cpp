/*
 * Publishes one World as the scene's instance and switches its centre planes by sport and bonus
 * state.
 */
#include "game/world.h"

#include "platform/core/game_object.h"

namespace gf {

void World::Awake() { Instance = this; }

void World::OnDestroy() {
    // A World that was already replaced must not clear its successor's pointer.
    if (Instance == this) Instance = nullptr;
}

void World::CheckSwimmingPool(GameMode mode, bool bonusLvl) {
    GameObject* planes = centerPlanes.get();
    if (!planes) return;
    const bool shown = !(mode == GameMode::SwimmingPool && !bonusLvl);
    if (planes->activeSelf() != shown) planes->SetActive(shown);
}

} // namespace gf
