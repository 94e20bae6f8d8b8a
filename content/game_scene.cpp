#include "content/game_scene.h"

#include "content/camera_rig_content.h"
#include "content/enemy_controller_content.h"
#include "content/level_flow_content.h"
#include "content/player_content.h"
#include "content/practice_content.h"
#include "content/sounds_content.h"
#include "driving/player_controller.h"
#include "game/celebration.h"
#include "game/game_manager.h"
#include "game/practice_range.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite.h"

namespace gf {

namespace {

// Confetti in bright colours, tumbling and fluttering down; sparkles for a perfect run.
Celebration& BuildCelebration(Engine& engine) {
    GameObject& obj = engine.scene().CreateObject("Celebration");
    auto& party = obj.AddComponent<Celebration>();
    GameObject& confettiObj = engine.scene().CreateObject("Confetti", &obj.transform());
    auto& confetti = confettiObj.AddComponent<ParticleSystem>();
    confetti.main.startLifetime = Range(1.6f, 2.6f);
    confetti.main.startSpeed = Range(5.0f, 11.0f);
    confetti.main.startSize = Range(0.16f, 0.28f);
    confetti.main.startRotation = Range(0.0f, 360.0f);
    confetti.main.gravityModifier = 0.3f;
    confetti.main.drag = 1.4f;
    confetti.main.maxParticles = 600;
    confetti.main.palette = {Rgb(0xFF4D6D), Rgb(0xFFD23F), Rgb(0x3DDC97), Rgb(0x3D7BFF), Rgb(0xB45CFF), Rgb(0xFFFFFF)};
    confetti.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    confetti.emission.rateOverTime = 0.0f;
    confetti.shape.shape = ParticleSystem::EmitShape::Hemisphere;
    confetti.shape.radius = 0.6f;
    confetti.overLifetime.spin = 540.0f;
    confetti.overLifetime.endColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    confetti.renderer.sprite = engine.System<Sprites>().Get("white");
    // The hemisphere opens upwards.
    confettiObj.transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    GameObject& sparkleObj = engine.scene().CreateObject("Sparkles", &obj.transform());
    auto& sparkles = sparkleObj.AddComponent<ParticleSystem>();
    sparkles.main.startLifetime = Range(0.5f, 1.0f);
    sparkles.main.startSpeed = Range(3.0f, 8.0f);
    sparkles.main.startSize = Range(0.25f, 0.5f);
    sparkles.main.SetStartColor(Rgb(0xFFF3A0));
    sparkles.main.drag = 2.0f;
    sparkles.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    sparkles.emission.rateOverTime = 0.0f;
    sparkles.shape.shape = ParticleSystem::EmitShape::Sphere;
    sparkles.shape.radius = 0.4f;
    sparkles.overLifetime.endSize = 0.1f;
    sparkles.overLifetime.endColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    sparkles.renderer.additive = true;
    party.confetti = &confetti;
    party.sparkles = &sparkles;
    return party;
}

} // namespace

void BuildGameScene(Engine& engine) {
    // Synthesised only when someone will hear it (a device or a WAV file).
    Audio& audio = engine.System<Audio>();
    if (audio.hasOutput()) LoadSounds(audio, ReadSoundBank(SoundsAssetPath()));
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
    managersObject.GetComponent<GameManager>()->celebration = &BuildCelebration(engine);
    if (auto* practice = managersObject.GetComponent<PracticeRange>()) {
        practice->playerController = &player;
        BuildPracticeArc(*practice, PracticeAssetPath());
    }
    BuildEnemyController(engine, managersObject);
}

} // namespace gf
