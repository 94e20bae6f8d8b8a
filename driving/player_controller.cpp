#include "driving/player_controller.h"

#include "driving/car_controller.h"
#include "driving/launch_target.h"
#include "driving/match_callouts.h"
#include "driving/match_state.h"
#include "driving/simple_camera_controller.h"
#include "driving/speedometer.h"
#include "driving/training_panels.h"
#include "flight/man_controller.h"
#include "flight/man_outfit.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/overlay.h"

namespace gf {

namespace {

SimpleCameraController* Rig() { return SimpleCameraController::Instance.get(); }

bool FirstTrainingPending() {
    const TrainingPanels* training = TrainingPanels::Instance.get();
    return training && training->FirstTrainingDue();
}

} // namespace

void PlayerController::Update() {
    if (!MatchState::MatchPlaying) return;
    WatchFlight();
    if (carTouch) {
        CarPhase();
        return;
    }
    if (correctionTouch && manController) manController->Correction();
}

bool PlayerController::CannotReach(const glm::vec3& p, const glm::vec3& v, const glm::vec3& aim, bool golf) {
    // Nothing pushes a man along the track but his launch: steering is sideways and up only.
    constexpr float kPast = 3.0f, kShort = 1.5f, kStalled = 0.5f;
    const bool past = p.z > aim.z + kPast && v.z > -kStalled;
    const bool stalled = p.z < aim.z - kShort && v.z < kStalled;
    if (!past && !stalled) return false;
    // Golf walls turn a man back: only a man all but at rest is done.
    return !golf || glm::length(v) < 1.5f;
}

void PlayerController::WatchFlight() {
    if (!watchingFlight) return;
    ManController* man = manController.get();
    Rigidbody* pelvis = man ? man->rb_Pelvis.get() : nullptr;
    if (!pelvis) {
        watchingFlight = false;
        return;
    }
    flightSeconds += engine().time().deltaTime();
    if (flightSeconds < 0.5f) return;  // still leaving the car
    if (!CannotReach(pelvis->position(), pelvis->velocity(), launchAim, MatchState::gameMode == GameMode::Golf)) return;
    watchingFlight = false;
    if (MatchCallouts* callouts = MatchCallouts::Instance.get()) callouts->PlayerMissed();
    // The camera moves on from the empty goal to the man where he ends.
    if (auto* rig = Rig()) rig->CameraOnEnd(&pelvis->transform());
}

void PlayerController::CarPhase() {
    auto* car = carController.get();
    if (!car) return;
    // Taps count once the car moves: a tap on the parked car would shift a gear its start then takes
    // back. A press on an overlay button (a tutorial's, say) is that button's alone, even when the
    // button has already closed its panel.
    const bool tap = engine().pointer().down() && !PressOnUi(engine());
    if (tap && carRolling && !car->IsMaxGear() && !delayInput && !FirstTrainingPending()) {
        car->NextGear();
        StartRoutine(DelayInput());
    }
    if (car->IsMaxGear()) carTouch = false;  // the phase ends in the frame of the third shift
}

Routine PlayerController::DelayInput() {
    delayInput = true;
    co_await WaitSeconds(TAPLOCK);
    delayInput = false;
}

void PlayerController::Start_(bool secondChance) {
    carTouch = true;
    carRolling = false;
    if (secondChance) StartRoutine(StartDelayInput(0.33f, 0.0f));
    else StartRoutine(StartDelayInput(2.5f, 0.75f));
    if (followName && carController) {
        followName->SetPlayerName();
        followName->SetTarget(carController->transform(), true, carController->offsetY);
    }
    if (MatchState::gameMode == GameMode::Golf && manController) manController->golfWallReflect = true;
}

void PlayerController::Start_(float xPos, bool secondChance) {
    if (carController) carController->NewStartPosition(xPos);
    Start_(secondChance);
}

Routine PlayerController::StartDelayInput(float delayStart, float delayCam) {
    co_await WaitSeconds(delayCam);
    if (auto* rig = Rig()) rig->CameraOnCar();
    co_await WaitSeconds(delayStart);
    if (carController) carController->Start_();
    carRolling = true;
    StartRoutine(DelayInput());
}

void PlayerController::CameraOnMan() {
    correctionTouch = true;
    auto* target = LaunchTarget::Instance.get();
    auto* man = manController.get();
    if (!target || !man || !carController || !carController->catapultPoint) {
        Log::Warn("launch skipped: the level has no target marker, or the car no man or catapult point");
        StartRoutine(DelayInput());
        return;
    }
    const glm::vec3 end = target->ReturnRandomPoint();
    Transform& start = *carController->catapultPoint;
    const float angle = target->ReturnRandomAngle();  // drawn after the point
    man->Start_(end, start, angle);
    launchAim = end;
    flightSeconds = 0.0f;
    // Pins decide bowling, whatever the man does after them.
    watchingFlight = MatchState::gameMode != GameMode::Bowling;
    engine().System<Audio>().PlaySound("catapult");
    Transform* pelvis = man->rb_Pelvis ? &man->rb_Pelvis->transform() : &man->transform();
    if (auto* rig = Rig()) rig->CameraOnMan(pelvis);
    if (followName) followName->SetTarget(*pelvis, true, 0.0f);
    TrainingPanels* training = TrainingPanels::Instance.get();
    if (training && training->SecondTrainingDue()) training->ShowSecondTraining(true);
    StartRoutine(DelayInput());
}

void PlayerController::CreateNewMan() {
    if (auto* man = manController.get()) {
        if (followName) followName->Show(false);
        engine().scene().Destroy(man->gameObject());
    }
    manController = nullptr;
    if (prefabMans.empty()) {
        Log::Warn("the player has no man templates; his car carries no man");
        return;
    }
    const int pick = engine().random().Range(0, static_cast<int>(prefabMans.size()));
    GameObject& obj = engine().scene().Instantiate(prefabMans[static_cast<size_t>(pick)]);
    manController = obj.GetComponentInChildren<ManController>(true);
    DressMan();
    if (!manController) Log::Warn("man template '" + prefabMans[static_cast<size_t>(pick)].name + "' has no ManController; the player has no man to throw");
}

void PlayerController::LoadCar(int number) {
    if (number < 0 || number >= static_cast<int>(prefabCars.size())) {
        Log::Warn("no car template number " + std::to_string(number) + "; the current car stays");
        return;
    }
    if (auto* car = carController.get()) {
        if (followName) followName->Show(false);
        engine().scene().Destroy(car->gameObject());
    }
    GameObject& obj = engine().scene().Instantiate(prefabCars[static_cast<size_t>(number)]);
    carController = obj.GetComponent<CarController>();
    if (!carController) {
        Log::Warn("car template '" + prefabCars[static_cast<size_t>(number)].name + "' has no CarController; the player has no car");
        return;
    }
    carController->Init(speedometer.get(), [this] { CameraOnMan(); });
    DressMan();
}

void PlayerController::DressMan() {
    ManController* man = manController.get();
    auto* outfit = man ? man->GetComponent<ManOutfit>() : nullptr;
    if (outfit && carController) outfit->Wear(carController->paint);
}

void PlayerController::Reset_(bool secondChance) {
    watchingFlight = false;
    carTouch = false;
    carRolling = false;
    correctionTouch = false;
    if (auto* rig = Rig()) {
        // A second throw cuts straight to the car back at its start, rather than flying back down the track.
        // Likewise the next match starts on the start view, not on a flight back from the last goal.
        if (secondChance) rig->CutToCar();
        else rig->CutToStart();
    }
    CreateNewMan();
    if (carController) carController->Reset_();
}

} // namespace gf
