#include "content/game_scene.h"

#include "content/level_flow_content.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"

namespace gf {

void BuildGameScene(Engine& engine) {
    BuildWorld(engine.scene().CreateObject("World"));
    // The game manager shares its object with the zone manager and the screens; built as one
    // template so that all of them exist before any wakes, when the game manager looks up its
    // ZoneManager and UI siblings.
    Template managers{"GameManager", [](GameObject& root) {
        AddLevelFlow(root);
        root.AddComponent<GameManager>();
    }, true};
    engine.scene().Instantiate(managers);
    // The player controller, once the scene has one, is handed to the game manager's
    // playerController here, before the first frame runs its Start.
}

} // namespace gf
