/*
 * Runs practice throws in a loop driven by phase_: Placing loads and arranges a level, Ready waits
 * for a press, Aiming follows the held pointer, Flying waits for a result, and Ended leads back to
 * Placing after a pause. While open, the range stands in as the receiver of match reports, so a
 * goal or a miss ends a practice throw instead of a match. Open notes the match's sport, level and
 * receiver; Close gives the receiver back and has the match's level loaded again.
 */
#include "game/practice_range.h"

#include "driving/anglemeter.h"
#include "driving/car_controller.h"
#include "driving/launch_arc_render.h"
#include "driving/launch_arc_render_particles.h"
#include "driving/player_controller.h"
#include "driving/simple_camera_controller.h"
#include "flight/goal_trigger.h"
#include "flight/man_controller.h"
#include "flight/pin.h"
#include "game/game_manager.h"
#include "game/map_panel.h"
#include "game/shown.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "opponents/enemy_target.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/camera/virtual_camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animator.h"
#include "platform/ui/overlay.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace gf {

namespace {

constexpr float kBarrierGap = 0.05f;  // the car's nose stops this short of the barrier line

void SetLayer(GameObject& obj, int layer) {
    obj.SetLayer(layer);
    for (Transform* child : obj.transform().children()) SetLayer(child->gameObject(), layer);
}

bool Finished(const SaveData& save, GameMode sport) {
    const auto i = static_cast<size_t>(sport);
    // A record without progress, or a sport beyond its list, counts as not finished.
    return save.progress && i < save.progress->size() && (*save.progress)[i];
}

// The near face of the barrier's stop line in the lane nearest x: where a car's nose meets it.
float BarrierLineZ(GameObject& level, float x) {
    std::vector<BoxCollider*> boxes;
    level.GetComponentsInChildren<BoxCollider>(boxes);
    // NaN is returned when no box qualifies, and the caller tests for it. The infinite start lets
    // the first stop box win whatever its distance.
    float best = std::numeric_limits<float>::infinity(), z = std::numeric_limits<float>::quiet_NaN();
    for (BoxCollider* box : boxes) {
        if (!box->isTrigger() || box->tag() != "STOP") continue;
        // Centre and size are used as world lengths, which holds for boxes with neither rotation
        // nor scale.
        const glm::vec3 centre = box->transform().position() + box->center();
        const float off = std::fabs(centre.x - x);
        if (off < best) {
            best = off;
            z = centre.z - box->size().z * 0.5f;
        }
    }
    return z;
}

// How far the car's body reaches ahead of its origin.
float NoseLength(const CarController& car) {
    std::vector<BoxCollider*> boxes;
    car.gameObject().GetComponentsInChildren<BoxCollider>(boxes);
    float nose = 0.0f;
    for (BoxCollider* box : boxes) {
        // Triggers are not part of the solid body, so they do not lengthen the nose.
        if (box->isTrigger()) continue;
        const glm::vec3 local = car.transform().InverseTransformPoint(box->transform().position());
        nose = std::max(nose, local.z + box->center().z + box->size().z * 0.5f * box->transform().localScale().z);
    }
    return nose;
}

} // namespace

const char* PracticeRange::ScoreLabel(GameMode sport) {
    switch (sport) {
    case GameMode::Soccer: return "GOAL!";
    case GameMode::BasketBall: return "BASKET!";
    case GameMode::Bowling: return "STRIKE!";
    case GameMode::SwimmingPool: return "SPLASH!";
    case GameMode::Golf: return "HOLE IN ONE!";
    }
    return "SCORE!";
}

const char* PracticeRange::SportTitle(GameMode sport) {
    switch (sport) {
    case GameMode::Soccer: return "SOCCER";
    case GameMode::BasketBall: return "BASKETBALL";
    case GameMode::Bowling: return "BOWLING";
    case GameMode::SwimmingPool: return "SWIMMING POOL";
    case GameMode::Golf: return "GOLF";
    }
    return "";
}

// Three sources in order: the level standing now if it is of this sport, the last level if the
// sport is finished, otherwise the saved progress clamped into range, so a saved 0 gives level 1.
int PracticeRange::CurrentLevel(GameMode sport) {
    const GameManager* gm = GameManager::Instance;
    if (!gm) return 1;
    const ZoneManager* zone = gm->GetComponent<ZoneManager>();
    const int placed = zone ? zone->placedLevel() : 0;
    if (GameManager::gameMode == sport && placed >= 1 && placed <= ZoneManager::kLevelsPerSport) return placed;
    const SaveData save = gm->GetSaveData();
    if (Finished(save, sport)) return ZoneManager::kLevelsPerSport;
    return std::clamp(save.curLvlProgress, 1, ZoneManager::kLevelsPerSport);
}

bool PracticeRange::Reached(GameMode sport) {
    if (sport == GameMode::Soccer) return true;
    const GameManager* gm = GameManager::Instance;
    // IsGameMode refuses a number outside the sports before the step back to the predecessor.
    // Sport 2 is reached once sport 1 is finished, read from the save as it is now, not from the
    // map's snapshot.
    return gm && IsGameMode(static_cast<int32_t>(sport)) &&
           Finished(gm->GetSaveData(), static_cast<GameMode>(static_cast<int>(sport) - 1));
}

ManController* PracticeRange::Man() const { return playerController ? playerController->manController.get() : nullptr; }
CarController* PracticeRange::Car() const { return playerController ? playerController->carController.get() : nullptr; }

void PracticeRange::Open(GameMode sport) {
    // A second opening would store the range itself as the receiver to give back, and the match's
    // own would be lost.
    if (IsOpen()) return;
    // A placed level below 1 would leave Leave with nothing to return to, and a load under way
    // would collide with the range's own.
    if (!zoneManager || !playerController || zoneManager->loading() || zoneManager->placedLevel() < 1) {
        Log::Warn("practice: the game is not ready to leave its level yet; the range stays closed");
        return;
    }
    sport_ = sport;
    level_ = CurrentLevel(sport);
    throws_ = scores_ = 0;
    // Sport and level are noted before SetUp asks for another level; Leave loads exactly this
    // pair.
    returnMode_ = GameManager::gameMode;
    returnLevel_ = zoneManager->placedLevel();
    // The former receiver is kept for Close and OnDestroy. From the next line on, results reach
    // this object's PlayerWin and Lose.
    matchReports_ = MatchReports::Instance;
    MatchReports::Instance = this;
    if (mapPanel) mapPanel->gameObject().SetActive(false);
    if (GameManager* gm = GameManager::Instance)
        if (UI* ui = gm->GetUI()) SetShown(ui->mainMenu, false);
    for (const auto& obj : makeWay) SetShown(obj, false);
    SetShown(panel, true);
    if (titleTMP) titleTMP->SetText(std::string(SportTitle(sport)) + " PRACTICE");
    if (scoreTMP) scoreTMP->gameObject().SetActive(false);
    engine().time().targetFrameRate = UI::kMatchFrameRate;
    StartRoutine(SetUp(0.0f));
}

// Serves both the opening, with no delay, and the end of each throw, where the delay leaves the
// result in view. The level is loaded anew for every throw.
Routine PracticeRange::SetUp(float delay) {
    // Update does nothing in this phase, so a press during the wait or the load cannot start a
    // throw.
    phase_ = Phase::Placing;
    if (delay > 0.0f) co_await WaitSeconds(delay);
    HideArc();
    if (anglemeter) anglemeter->Reset_();
    zoneManager->LoadPracticeZone(sport_, level_);
    while (zoneManager && zoneManager->loading()) co_await NextFrame();
    Arrange();
}

void PracticeRange::Arrange() {
    placed_ = zoneManager ? zoneManager->lastZoneLoaded.get() : nullptr;
    playerController->Reset_(false);
    MarkTargets();
    CarController* car = Car();
    ManController* man = Man();
    if (scoreTMP) scoreTMP->gameObject().SetActive(false);
    if (!car || !man || !car->catapultPoint || !EnemyTarget::Instance) {
        Log::Warn("practice: the level has no target marker, or the car no man or catapult point; nothing to throw");
        phase_ = Phase::Ready;
        return;
    }
    // The car moves first: the man and the aim both start from the catapult point, which is read
    // after the move.
    PlaceCarAtBarrier(*car);
    StandMan(*man, car->catapultPoint->position());
    if (auto* rig = SimpleCameraController::Instance.get()) rig->CameraOnCar();
    AimCameraOn(true);
    if (anglemeter) anglemeter->Show();
    phase_ = Phase::Ready;
}

void PracticeRange::AimCameraOn(bool on) {
    VirtualCamera* cam = aimCamera.get();
    if (!cam) return;
    if (on) {
        // Only start and end are used here, and neither depends on the gauge angle, so 0 serves.
        const Aim aim = AimAt(0.0f);
        const glm::vec3 from = aim.start + aimCameraOffset;
        // The look-ahead is a share of the way to the target: 0 looks at the catapult point, 0.5
        // halfway, 1 at the target.
        const glm::vec3 at = aim.start + (aim.end - aim.start) * aimCameraLookAhead;
        cam->transform().SetPositionAndRotation(from, LookRotation(at - from, {0.0f, 1.0f, 0.0f}, cam->transform().rotation()));
    }
    if (cam->enabled() != on) cam->SetEnabled(on);
}

// Runs after each load, since a newly placed level brings its own goals and pins.
void PracticeRange::MarkTargets() {
    GameObject* level = placed_.get();
    if (!level) return;
    std::vector<GoalTrigger*> goals;
    level->GetComponentsInChildren<GoalTrigger>(goals);
    for (GoalTrigger* goal : goals) SetLayer(goal->gameObject(), kTargetLayer);
    std::vector<Pin*> pins;
    level->GetComponentsInChildren<Pin>(pins);
    for (Pin* pin : pins) SetLayer(pin->gameObject(), kTargetLayer);
}

void PracticeRange::PlaceCarAtBarrier(CarController& car) {
    glm::vec3 p = car.StartPos();
    GameObject* level = placed_.get();
    const float line = level ? BarrierLineZ(*level, p.x) : std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, hence isnan. The car then stays where the reset left
    // it.
    if (std::isnan(line)) {
        Log::Warn("practice: the level has no barrier in the car's lane; the man is thrown from the start");
        return;
    }
    // With the line at 40 and a nose of 2, the origin goes to 37.95. This takes the car to face
    // along +z, since the nose is measured in the car's own space.
    p.z = line - NoseLength(car) - kBarrierGap;
    car.transform().SetPosition(p);
}

void PracticeRange::StandMan(ManController& man, const glm::vec3& at) {
    // Still until the throw: the bodies hang on his root, which stands on the catapult point.
    for (Rigidbody* body : man.Bodies())
        if (body) body->SetIsKinematic(true);
    man.transform().SetPosition(at);
    man.transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
    man.gameObject().SetActive(true);
}

// Shared by the camera, the drawn arc and the throw, so all three work from the same start and
// end. If a needed piece is missing, the Aim comes back with its default values.
PracticeRange::Aim PracticeRange::AimAt(float gaugeAngle) const {
    Aim aim;
    const CarController* car = Car();
    const ManController* man = Man();
    EnemyTarget* target = EnemyTarget::Instance.get();
    if (!car || !car->catapultPoint || !man || !target) return aim;
    aim.start = car->catapultPoint->position();
    // Straight down the lane at the target's depth and height, so the throw keeps to the arc's plane.
    const glm::vec3 marker = target->ReturnPerfectPoint();
    aim.end = {aim.start.x, marker.y, marker.z};
    const glm::vec3 v = man->LaunchVelocity(aim.end, aim.start, gaugeAngle);
    aim.speed = glm::length(v);
    // Elevation is the angle above the ground plane: a velocity of (0, 3, 4) gives speed 5 and
    // about 36.9 degrees.
    aim.elevation = glm::degrees(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)));
    return aim;
}

void PracticeRange::ShowArc(float gaugeAngle) {
    const Aim aim = AimAt(gaugeAngle);
    if (LaunchArcRender* arc = launchArc.get()) {
        arc->Show(aim.speed, aim.start);
        arc->RenderArc(aim.elevation);
    }
    if (LaunchArcRenderParticles* dots = arcDots.get()) {
        // The dots get their start, speed and angle before they are enabled, so they do not run on
        // the values of an earlier aim.
        dots->offsetVector = aim.start;
        dots->velocity = aim.speed;
        dots->angle = aim.elevation;
        dots->SetEnabled(true);
    }
}

void PracticeRange::HideArc() {
    if (launchArc) launchArc->Hide();
    if (LaunchArcRenderParticles* dots = arcDots.get()) {
        dots->SetEnabled(false);
        if (dots->theParticleSystem) dots->theParticleSystem->Clear();
    }
}

void PracticeRange::Update() {
    const Pointer& pointer = engine().pointer();
    switch (phase_) {
    case Phase::Ready:
        // A press on the interface is not a throw; without this test, pressing the back button
        // would also start the gauge.
        if (!pointer.down() || engine().System<Overlay>().PointerOverUi() || !anglemeter || !Man()) return;
        anglemeter->Start_();
        phase_ = Phase::Aiming;
        // The frame of the press goes on into aiming, so the arc shows at once. If the pointer is
        // no longer held in that frame, the throw follows immediately.
        [[fallthrough]];
    case Phase::Aiming:
        if (pointer.held()) {
            anglemeter->Hold();
            ShowArc(anglemeter->Angle());
            return;
        }
        Throw();
        return;
    case Phase::Flying:
        if (ManController* man = Man()) man->Correction();
        return;
    default: return;
    }
}

void PracticeRange::Throw() {
    // Read before the gauge is stopped, so nothing Stop_ does can change the angle the player let
    // go at.
    thrownAngle_ = anglemeter ? anglemeter->Angle() : 0.0f;
    if (anglemeter) anglemeter->Stop_();
    HideArc();
    ManController* man = Man();
    CarController* car = Car();
    if (!man || !car || !car->catapultPoint) {
        // Nothing was thrown, so the throw is not counted and the next press may try again.
        phase_ = Phase::Ready;
        return;
    }
    const Aim aim = AimAt(thrownAngle_);
    AimCameraOn(false);
    // Off and on again, so his stuck test and backstop count from the throw, not from his wait.
    man->gameObject().SetActive(false);
    // Undoes the hold StandMan put on the bodies; they must be free to move before Start_ launches
    // him.
    for (Rigidbody* body : man->Bodies())
        if (body) body->SetIsKinematic(false);
    man->counterVelocityInvoke = 0;
    man->Start_(aim.end, *car->catapultPoint, thrownAngle_);
    if (sport_ == GameMode::Golf) man->golfWallReflect = true;
    // The camera follows the pelvis, or his root when he has no pelvis body.
    Transform* pelvis = man->rb_Pelvis ? &man->rb_Pelvis->transform() : &man->transform();
    if (auto* rig = SimpleCameraController::Instance.get()) rig->CameraOnMan(pelvis);
    ++throws_;
    phase_ = Phase::Flying;
}

void PracticeRange::PlayerWin() {
    // Only the first result of a throw counts: EndThrow leaves Flying, so a second goal, or a loss
    // reported after a goal, is ignored.
    if (phase_ != Phase::Flying) return;
    if (scoreTMP) {
        scoreTMP->SetText(ScoreLabel(sport_));
        scoreTMP->gameObject().SetActive(true);
        if (auto* animator = scoreTMP->GetComponent<Animator>()) animator->SetTrigger("score");
    }
    ++scores_;
    EndThrow(true);
}

void PracticeRange::Lose() {
    if (phase_ == Phase::Flying) EndThrow(false);
}

void PracticeRange::EndThrow(bool scored) {
    // Set before the calls below, so a result reported from within them does not end the same
    // throw twice.
    phase_ = Phase::Ended;
    if (ManController* man = Man()) man->StopFixStackRigidbody();
    // The count already includes this throw, because Throw raised it at launch.
    if (onThrowEnded) onThrowEnded({sport_, level_, throws_, thrownAngle_, scored});
    StartRoutine(SetUp(scored ? scoreSeconds : missSeconds));
}

void PracticeRange::OnClickBackButton() {
    if (IsOpen()) Close();
}

void PracticeRange::Close() {
    // Has to come first: a SetUp still waiting would otherwise place another practice level and
    // set a closed range back to Ready. Leave is started further down, after this, or it would be
    // stopped as well.
    StopAllRoutines();
    phase_ = Phase::Closed;
    HideArc();
    if (anglemeter) anglemeter->Reset_();
    if (scoreTMP) scoreTMP->gameObject().SetActive(false);
    SetShown(panel, false);
    AimCameraOn(false);
    for (const auto& obj : makeWay) SetShown(obj, true);
    // Given back only while the range still holds it, so a receiver installed by someone else in
    // the meantime stays.
    if (MatchReports::Instance.get() == this) MatchReports::Instance = matchReports_;
    if (playerController) playerController->Reset_(false);
    StartRoutine(Leave());
    engine().time().targetFrameRate = UI::kMenuFrameRate;
}

Routine PracticeRange::Leave() {
    // One level at a time: a practice level still being placed lands first, and the map, whose
    // buttons place levels too, comes back only once the match's own level is in place again, with
    // its sport and its opponents.
    while (zoneManager && zoneManager->loading()) co_await NextFrame();
    // Started on the zone manager, so the load belongs to that component and stopping the range's
    // own routines does not cut it short.
    if (zoneManager) zoneManager->StartRoutine(zoneManager->LoadZone(returnMode_, returnLevel_));
    while (zoneManager && zoneManager->loading()) co_await NextFrame();
    if (mapPanel) mapPanel->OnClickMapButton();
}

// Covers destruction while the range is open, when Close has not run; after a Close the test fails
// and nothing changes.
void PracticeRange::OnDestroy() {
    if (MatchReports::Instance.get() == this) MatchReports::Instance = matchReports_;
}

} // namespace gf
