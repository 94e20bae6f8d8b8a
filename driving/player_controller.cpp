#include "driving/player_controller.h"

#include "driving/car_controller.h"
#include "driving/launch_target.h"
#include "driving/match_state.h"
#include "driving/simple_camera_controller.h"
#include "driving/speedometer.h"
#include "driving/training_panels.h"
#include "flight/man_controller.h"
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
    if (carTouch) {
        CarPhase();
        return;
    }
    if (correctionTouch && manController) manController->Correction();
}

void PlayerController::CarPhase() {
    auto* car = carController.get();
    if (!car) return;
    const bool tap = engine().pointer().down() && !PressOnUi(engine());
    if (tap && !car->IsMaxGear() && !delayInput && !FirstTrainingPending()) {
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
}

void PlayerController::Reset_(bool secondChance) {
    carTouch = false;
    correctionTouch = false;
    if (auto* rig = Rig()) {
        if (secondChance) rig->CameraOnCar();
        else rig->CameraOnStart();
    }
    CreateNewMan();
    if (carController) carController->Reset_();
}

} // namespace gf
