#include "content/game_scene.h"

#include "content/level_flow_content.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"

namespace gf {

void BuildGameScene(Engine& engine) {
    BuildWorld(engine.scene().CreateObject("World"));
    // The game manager shares its object with the zone manager and the screens; built as one
    // template so that all of them exist before any wakes.
    Template managers{"GameManager", [](GameObject& root) {
        AddLevelFlow(root);
        root.AddComponent<GameManager>();
    }, true};
    engine.scene().Instantiate(managers);
}

} // namespace gf
