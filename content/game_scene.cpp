#include "content/game_scene.h"

#include "content/camera_rig_content.h"
#include "content/player_content.h"
#include "driving/player_controller.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"

namespace gf {

void BuildGameScene(Engine& engine) {
    engine.scene().CreateObject("World");
    // The rig first: every car hands it its transform before its first frame.
    BuildCameraRig(engine);
    PlayerController& player = BuildPlayerController(engine);
    // The game manager shares its object with the zone manager and the screens; built as one
    // template so that all of them exist before any wakes.
    Template managers{"GameManager", [&player](GameObject& root) {
        root.AddComponent<GameManager>().playerController = &player;
    }, true};
    engine.scene().Instantiate(managers);
}

} // namespace gf
