#include "content/game_scene.h"

#include "content/camera_rig_content.h"
#include "content/enemy_controller_content.h"
#include "content/level_flow_content.h"
#include "content/player_content.h"
#include "content/practice_content.h"
#include "content/sounds_content.h"
#include "driving/player_controller.h"
#include "game/game_manager.h"
#include "game/practice_range.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace gf {

void BuildGameScene(Engine& engine) {
    // Synthesised only when someone will hear it (a device or a WAV file).
    Audio& audio = engine.System<Audio>();
    if (audio.hasOutput()) {
        // A window need not wait for its sounds (a third of its start-up); a recorded mix starts with them.
        if (engine.config().headless) LoadSounds(audio, ReadSoundBank(SoundsAssetPath()));
        else LoadSoundsInBackground(audio, ReadSoundBank(SoundsAssetPath()));
    }
    BuildWorld(engine.scene().CreateObject("World"));
    // The rig first: every car hands it its transform before its first frame.
    BuildCameraRig(engine);
    PlayerController& player = BuildPlayerController(engine);
    // The game manager shares its object with the zone manager and the screens; built as one
    // template so that all of them exist before any wakes, when the game manager looks up its
    // ZoneManager and UI siblings.
    Template managers{"GameManager", [](GameObject& root) {
        AddLevelFlow(root);
        root.AddComponent<GameManager>();
    }, true};
    GameObject& managersObject = engine.scene().Instantiate(managers);
    // Handed over before the first frame runs the game manager's Start, which loads the saved car.
    managersObject.GetComponent<GameManager>()->playerController = &player;
    if (auto* practice = managersObject.GetComponent<PracticeRange>()) {
        practice->playerController = &player;
        BuildPracticeArc(*practice, PracticeAssetPath());
    }
    BuildEnemyController(engine, managersObject);
}

} // namespace gf
