/*
 * Creates the computer opponents for a level, starts them and carries out their throws and
 * retries. An opponent is a number that indexes enemyCars, enemyMans, targetPos and, where there
 * is one, a name label. CreateNewEnemy draws lanes, then builds cars, men, aim points and names;
 * StartCar later reveals the cars and sets them off. During the match ManThrow launches a man and
 * Retry gives that opponent a fresh one. A slot stays null when its object could not be built, so
 * the later steps test it before use.
 */
#include "opponents/enemy_controller.h"

#include "flight/man_outfit.h"

#include "driving/enemy_car.h"
#include "driving/match_state.h"
#include "flight/enemy_man.h"
#include "opponents/bot_names.h"
#include "opponents/countries.h"
#include "opponents/enemy_target.h"
#include "opponents/follow_name.h"
#include "opponents/lanes.h"
#include "opponents/player_record.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <string>

namespace gf {

void EnemyController::Awake() {
    Instance = this;
    OpponentReports::Instance = this;
    const size_t n = static_cast<size_t>(enemyCount);
    // Sized once here, so an opponent's number is a valid index before any car or man exists.
    enemyCars.assign(n, nullptr);
    enemyMans.assign(n, nullptr);
    targetPos.assign(n, glm::vec3(0.0f));
    if (botNames.size() < n) Log::Warn("enemy controller: fewer name labels than opponents; the rest go unnamed");
}

void EnemyController::OnDestroy() {
    // A controller that was replaced must leave both pointers to its successor.
    if (Instance != this) return;
    Instance = nullptr;
    OpponentReports::Instance = nullptr;
}

// A negative number turns into a huge index, so it gets null like a number past the last label.
FollowName* EnemyController::Label(int numberEnemy) const {
    const size_t n = static_cast<size_t>(numberEnemy);
    return n < botNames.size() ? botNames[n].get() : nullptr;
}

void EnemyController::CreateNewEnemy() {
    const PlayerRecord* record = PlayerRecord::Instance.get();
    Lanes* lanes = Lanes::Instance.get();
    if (!record || !lanes) {
        Log::Warn("enemy controller: no game manager; no opponents");
        return;
    }
    if (record->Level() < 2) return;  // level 1 is played alone, in the lane it starts in
    // The order matters: the cars read the new lanes, the men take their paint from the cars, and
    // the labels need a car to follow.
    lanes->NewRandomPositions();
    CreateNewCars();
    CreateNewMans();
    SetTargetAndNames();
}

// An r below RARECHANCE draws from the first COMMONCARS templates, a higher one from the rest.
// When there is no rest, the first group serves for both, cut to the templates there are. Returns
// -1 when the list is empty.
int EnemyController::CarTemplateIndex(int r) {
    const int count = static_cast<int>(enemyCarPrefabs.size());
    if (count == 0) return -1;
    Random& random = engine().random();
    if (r < RARECHANCE || count <= COMMONCARS) return random.Range(0, std::min(COMMONCARS, count));
    return random.Range(COMMONCARS, count);
}

void EnemyController::CreateNewCars() {
    const auto& lanes = Lanes::Instance->RandomPositions();
    // Entries 1 and 2 of the drawn lanes go to opponents 0 and 1; entry 0 is not used here.
    const float laneX[2] = {lanes[1], lanes[2]};
    for (Ref<EnemyCar>& car : enemyCars)
        if (EnemyCar* live = car.get()) engine().scene().Destroy(live->gameObject());
    if (enemyCarPrefabs.size() < static_cast<size_t>(COMMONCARS) + 1)
        Log::Warn("enemy controller: " + std::to_string(enemyCarPrefabs.size()) +
                  " car templates, fewer than a common and a rare group need; the cars are drawn from those there are");
    for (int n = 0; n < enemyCount; ++n) {
        enemyCars[static_cast<size_t>(n)] = nullptr;
        const int r = engine().random().Range(0, 100);
        const int index = CarTemplateIndex(r);
        if (index < 0) {
            Log::Error("enemy controller: no car templates; opponent " + std::to_string(n) + " has no car");
            continue;
        }
        GameObject& obj = engine().scene().Instantiate(enemyCarPrefabs[static_cast<size_t>(index)]);
        EnemyCar* car = obj.GetComponent<EnemyCar>();
        if (!car) {
            Log::Error("enemy controller: car template '" + enemyCarPrefabs[static_cast<size_t>(index)].name +
                       "' has no EnemyCar; opponent " + std::to_string(n) + " has no car");
            // The object is already in the scene, and with no slot pointing to it the next
            // CreateNewCars could not remove it.
            engine().scene().Destroy(obj);
            continue;
        }
        enemyCars[static_cast<size_t>(n)] = car;
        car->Init(laneX[std::min(n, 1)], n);
        // The label stays hidden until StartDelay reveals it together with the car.
        if (FollowName* label = Label(n)) label->Show(false);
    }
}

void EnemyController::CreateNewMans() {
    for (Ref<EnemyMan>& man : enemyMans)
        if (EnemyMan* live = man.get()) engine().scene().Destroy(live->gameObject());
    for (int n = 0; n < enemyCount; ++n) {
        enemyMans[static_cast<size_t>(n)] = nullptr;
        CreateNewMan(n);
    }
}

// Serves both the building of a level and a single Retry, so it removes the man still in the slot.
// The slot is emptied before the checks, so a failure leaves null rather than the old man.
void EnemyController::CreateNewMan(int numberEnemy) {
    Ref<EnemyMan>& slot = enemyMans[static_cast<size_t>(numberEnemy)];
    if (EnemyMan* live = slot.get()) engine().scene().Destroy(live->gameObject());
    slot = nullptr;
    if (enemyManPrefabs.empty()) {
        Log::Error("enemy controller: no man templates; opponent " + std::to_string(numberEnemy) + " has no man");
        return;
    }
    const int index = engine().random().Range(0, static_cast<int>(enemyManPrefabs.size()));
    GameObject& obj = engine().scene().Instantiate(enemyManPrefabs[static_cast<size_t>(index)]);
    EnemyMan* man = obj.GetComponent<EnemyMan>();
    if (!man) {
        Log::Error("enemy controller: man template '" + enemyManPrefabs[static_cast<size_t>(index)].name +
                   "' has no EnemyMan; opponent " + std::to_string(numberEnemy) + " has no man");
        engine().scene().Destroy(obj);
        return;
    }
    slot = man;
    man->Init(numberEnemy);
    // Dressed in his car's paint, so that the three men in the air can be told apart.
    const EnemyCar* car = enemyCars[static_cast<size_t>(numberEnemy)].get();
    if (auto* outfit = man->GetComponent<ManOutfit>(); outfit && car) outfit->Wear(car->paint);
}

void EnemyController::SetTargetAndNames() {
    EnemyTarget* target = EnemyTarget::Instance.get();
    if (!target) Log::Warn("enemy controller: the level has no target marker; the opponents aim at the origin");
    for (int n = 0; n < enemyCount; ++n) {
        // Drawn ahead of the throw: ManThrow aims here unless the throw is perfect, and Retry
        // draws a new point.
        targetPos[static_cast<size_t>(n)] = target ? target->ReturnRandomPoint() : glm::vec3(0.0f);
        std::string name = botNamesData ? botNamesData->ReturnRandomName(engine().random()) : std::string("Opponent");
        Sprite flag = countriesData ? countriesData->ReturnRandomSprite(engine().random()) : Sprite{};
        if (FollowName* label = Label(n)) label->NewNameAndFlag(name, flag);
        FollowCar(n);
    }
}

void EnemyController::FollowCar(int numberEnemy) {
    FollowName* label = Label(numberEnemy);
    EnemyCar* car = enemyCars[static_cast<size_t>(numberEnemy)].get();
    if (label && car) label->SetTarget(car->transform(), true, car->offsetY);
}

void EnemyController::StartCar() {
    // Stopping an earlier sequence keeps two of them from starting the same cars twice.
    StopRoutine(starting_);
    starting_ = StartRoutine(StartDelay());
}

// The opponents appear one after another: with two of them, the cars set off after twice
// REVEALDELAY plus STARTDELAY.
Routine EnemyController::StartDelay() {
    for (int n = 0; n < enemyCount; ++n) {
        co_await WaitSeconds(REVEALDELAY);
        // The slot is read after the wait, since the car may have been replaced or destroyed
        // meanwhile.
        if (EnemyCar* car = enemyCars[static_cast<size_t>(n)].get()) car->Show();
        if (FollowName* label = Label(n)) label->Show(true);
    }
    co_await WaitSeconds(STARTDELAY);
    for (const Ref<EnemyCar>& car : enemyCars)
        if (car) car->Start_();
    if (MatchState::gameMode == GameMode::Bowling) {
        for (const Ref<EnemyMan>& man : enemyMans)
            if (man) man->BowlingOn();
    } else if (MatchState::gameMode == GameMode::Golf) {
        for (const Ref<EnemyMan>& man : enemyMans)
            if (man) man->golfWallReflect = true;
    }
}

// Reports outside a running match are dropped silently; a wrong number or a missing man or target
// is logged and dropped.
void EnemyController::ManThrow(int numberEnemy, const glm::vec3& catapultPoint, bool isPerfect) {
    if (!MatchState::MatchPlaying) return;
    if (numberEnemy < 0 || numberEnemy >= enemyCount) {
        Log::Warn("enemy controller: a throw for opponent " + std::to_string(numberEnemy) + ", who does not exist; ignored");
        return;
    }
    EnemyMan* man = enemyMans[static_cast<size_t>(numberEnemy)].get();
    EnemyTarget* target = EnemyTarget::Instance.get();
    if (!man || !target) {
        Log::Warn("enemy controller: opponent " + std::to_string(numberEnemy) + " has no man or no target to throw at; no throw");
        return;
    }
    glm::vec3 end;
    float angle;
    if (isPerfect) {
        end = target->ReturnPerfectPoint();
        angle = target->angle;
    } else {
        end = targetPos[static_cast<size_t>(numberEnemy)];
        const float lo = target->angle - ANGLEBELOW, hi = target->angle + ANGLEABOVE;
        // The angle falls between ANGLEBELOW under and ANGLEABOVE over the target's own, and the
        // clamp holds the draw to those ends.
        angle = std::clamp(engine().random().Range(lo, hi), lo, hi);
    }
    man->Throw(end, catapultPoint, angle);
    FollowName* label = Label(numberEnemy);
    // The label leaves the car and follows the flying man by his pelvis, with no height offset.
    if (label && man->rb_Pelvis) label->SetTarget(man->rb_Pelvis->transform(), true, 0.0f);
}

void EnemyController::Retry(int numberEnemy) {
    if (!MatchState::MatchPlaying) return;
    if (numberEnemy < 0 || numberEnemy >= enemyCount) {
        Log::Warn("enemy controller: a retry for opponent " + std::to_string(numberEnemy) + ", who does not exist; ignored");
        return;
    }
    if (EnemyCar* car = enemyCars[static_cast<size_t>(numberEnemy)].get()) car->Retry_();
    // Removes the thrown man, whom the label was following, so FollowCar below has to give the
    // label its car again.
    CreateNewMan(numberEnemy);
    if (EnemyTarget* target = EnemyTarget::Instance.get())
        targetPos[static_cast<size_t>(numberEnemy)] = target->ReturnRandomPoint();
    FollowCar(numberEnemy);
}

} // namespace gf
