/*
 * Chooses, places and replaces the track's level, and moves the saved progress on after a win.
 * CalculateAndSaveNextZones sets curGameMode, curCashLvl and the bonus state; NextZoneAsync then
 * reads them, so it has to run second. Normal levels go through PlaceZone and bonus levels through
 * LoadBonus, both routines that remove the old level, wait and build the new one over several
 * frames. curCashLvl is a position in the pass, while placedLevel_ is the level number that a
 * reload uses; the two differ when a finished sport is played in shuffled order.
 */
#include "game/zone_manager.h"

#include "game/bonus_bar.h"
#include "game/game_manager.h"
#include "game/map_progress.h"
#include "game/world.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"

#include <algorithm>

namespace gf {

namespace {

GameMode NextSport(GameMode mode) {
    return static_cast<GameMode>((static_cast<int>(mode) + 1) % kGameModeCount);
}

// The names must stand in the order of the enum's values, since the sport's number is the index.
const char* GameModeName(GameMode mode) {
    static const char* names[] = {"Soccer", "BasketBall", "Bowling", "SwimmingPool", "Golf"};
    return IsGameMode(static_cast<int32_t>(mode)) ? names[static_cast<int>(mode)] : "an unknown sport";
}

// A sport outside the list counts as unfinished; a negative number becomes a huge index and fails
// the same size test.
bool SportFinished(const SaveData& save, GameMode mode) {
    const auto index = static_cast<size_t>(mode);
    return save.progress && index < save.progress->size() && (*save.progress)[index];
}

} // namespace

void ZoneManager::FirstLoadProgress() {
    const SaveData save = GameManager::Instance->GetSaveData();
    const int finished = save.progress ? static_cast<int>(std::count(save.progress->begin(), save.progress->end(), true)) : 0;
    if (save.progress && finished == static_cast<int>(save.progress->size())) {
        LoadRandomLevels(static_cast<int>(save.gameMode));
        return;
    }
    // Sports are finished in order, so the one to continue is the first unfinished.
    curCashLvl = save.curLvlProgress;
    // With the first two sports finished, the count is 2, which is also the index of the third.
    // The min keeps the index in range if the record holds more entries than there are sports.
    StartLoadZone(static_cast<GameMode>(std::min(finished, kGameModeCount - 1)), curCashLvl);
}

void ZoneManager::LoadCustomZone(int gameMode) {
    const SaveData save = GameManager::Instance->GetSaveData();
    if (SportFinished(save, static_cast<GameMode>(gameMode))) {
        LoadRandomLevels(gameMode);
        return;
    }
    curCashLvl = save.curLvlProgress;
    StartLoadZone(static_cast<GameMode>(gameMode), curCashLvl);
}

void ZoneManager::LoadRandomLevels(int gameMode) {
    GameManager::Instance->ShuffleArrays(randomNumbers);
    curCashLvl = 1;
    LoadZoneAsync(static_cast<GameMode>(gameMode), 1, true);
}

void ZoneManager::LoadZoneAsync(GameMode gameMode, int lvl, bool random) {
    curCashLvl = lvl;
    int number = lvl;
    // In a shuffled pass lvl is a position: if randomNumbers starts with 7, position 1 places
    // level 7. A position out of range gives 0, which PlaceZone reports and replaces.
    if (random) number = lvl >= 1 && lvl <= maxCashLvl ? randomNumbers[static_cast<size_t>(lvl - 1)] : 0;
    StartLoadZone(gameMode, number);
}

// The level that was lost, which in a shuffled pass is not the one numbered like the position.
void ZoneManager::ReloadZoneAsync() { StartLoadZone(GameManager::gameMode, placedLevel_); }

void ZoneManager::NextZoneAsync() {
    if (bonusLvl && std::none_of(bonusPrefabs.begin(), bonusPrefabs.end(), [](const Template& t) { return bool(t); })) {
        // An empty bonus level would never end; the game goes on with the next level instead.
        Log::Error("zone manager: no bonus level can be built; skipping the bonus");
        ResetBonus();
    }
    if (bonusLvl) {
        StartRoutine(LoadBonus());
        return;
    }
    // A finished sport goes on in the order LoadRandomLevels drew; shuffling again here could
    // repeat levels within the pass.
    if (SportFinished(GameManager::Instance->GetSaveData(), curGameMode)) {
        LoadZoneAsync(curGameMode, curCashLvl, true);
        return;
    }
    StartLoadZone(curGameMode, curCashLvl);
}

void ZoneManager::CalculateAndSaveNextZones() {
    GameManager& gm = *GameManager::Instance;
    curGameMode = GameManager::gameMode;
    const SaveData save = gm.GetSaveData();
    const int savedLevel = save.level;
    if (!SportFinished(save, curGameMode)) {
        // From saved level 4 this gives 5 and the sport goes on. From 11 it gives 12, past
        // maxCashLvl, so the sport is passed and the saved level returns to 1.
        const int a = save.curLvlProgress + 1;
        const bool passed = a > maxCashLvl;
        const int p = passed ? 1 : a;
        if (curGameMode != GameMode::Golf) {
            StartRoutine(ShowMapProgress());
            if (mapProgress) mapProgress->Calculate(p, maxCashLvl, passed, static_cast<int>(curGameMode));
        }
        gm.SaveData(static_cast<int>(curGameMode), p, passed);
    }
    // The position moves on in finished sports too, where the saved level above stays as it was.
    // After position 11 it returns to 1 in the next sport.
    curCashLvl += 1;
    if (curCashLvl > maxCashLvl) {
        curCashLvl = 1;
        curGameMode = NextSport(curGameMode);
    }
    gm.SaveData(SaturatingAdd(savedLevel, 1), curGameMode);
    CalculateBonus();
}

// The counter starts at 1, so three wins see n as 1, 2 and 3 and the third makes the bonus due,
// with the bar at 2, 3 and 4. The flag then stays set until ResetBonus.
void ZoneManager::CalculateBonus() {
    const int n = bonusCounter;
    bonusCounter = n + 1;
    if (n == 3) bonusLvl = true;
    if (bonusBar) bonusBar->UpdateBar(n + 1);
}

void ZoneManager::ResetBonus() {
    bonusCounter = 1;
    bonusLvl = false;
    if (bonusBar) bonusBar->UpdateBar(1);
}

void ZoneManager::StartLoadZone(GameMode gameMode, int cashLevel) { StartRoutine(LoadZone(gameMode, cashLevel)); }

void ZoneManager::ShowLoading(bool shown) {
    if (loadingPanel) loadingPanel->SetActive(shown);
}

Routine ZoneManager::LoadZone(GameMode gameMode, int cashLevel) { return PlaceZone(gameMode, cashLevel, true); }

void ZoneManager::LoadPracticeZone(GameMode gameMode, int cashLevel) {
    StartRoutine(PlaceZone(gameMode, cashLevel, false));
}

Routine ZoneManager::PlaceZone(GameMode gameMode, int cashLevel, bool forMatch) {
    if (!IsGameMode(static_cast<int32_t>(gameMode))) {
        // A sport number from a damaged record or a stray map button: soccer rather than a bad index.
        Log::Error("zone manager: no sport " + std::to_string(static_cast<int>(gameMode)) + "; placing soccer");
        gameMode = GameMode::Soccer;
    }
    // A count rather than a flag, because placements can overlap: loading() stays true until the
    // last of them has finished. The decrement at the end must match.
    ++loading_;
    if (forMatch) {
        placedLevel_ = cashLevel;
        ShowLoading(true);
    }
    if (GameObject* old = lastZoneLoaded.get()) {
        engine().scene().Destroy(*old);
        co_await NextFrame();
    }
    co_await NextFrame();
    int number = cashLevel;
    if (cashLevel < 1 || cashLevel > maxCashLvl)
        Log::Error("Не может быть меньше 1 (zone manager: level " + std::to_string(cashLevel) + " of " +
                   GameModeName(gameMode) + " is outside 1.." + std::to_string(maxCashLvl) + ")");
    if (!Playable(gameMode, number)) {
        // A match on an empty track would never end: the sport's first level that can be built
        // stands in, or nothing when none can (and Play then says why).
        number = FirstPlayableLevel(gameMode);
        if (number > 0)
            Log::Error(std::string("zone manager: ") + GameModeName(gameMode) + " has no level " +
                       std::to_string(cashLevel) + " that can be built; placing level " + std::to_string(number));
        else
            Log::Error(std::string("zone manager: no level of ") + GameModeName(gameMode) + " can be built; nothing placed");
    }
    if (number > 0) {
        if (forMatch) placedLevel_ = number;
        lastZoneLoaded = &engine().scene().Instantiate(levelPrefabs[static_cast<size_t>(gameMode)].level[static_cast<size_t>(number - 1)]);
    }
    GameManager::Instance->SetGameMode(gameMode);
    // The opponents come after the level, because EnemyController takes their aim points from the
    // level's target marker.
    if (createNewEnemy && forMatch) createNewEnemy();
    co_await NextFrame();
    if (forMatch) ShowLoading(false);
    --loading_;
}

// Leaves placedLevel_ alone, so a later reload still means the last normal level.
Routine ZoneManager::LoadBonus() {
    ++loading_;
    ShowLoading(true);
    if (GameObject* old = lastZoneLoaded.get()) {
        engine().scene().Destroy(*old);
        co_await NextFrame();
    }
    co_await NextFrame();
    if (!bonusPrefabs.empty()) {
        int r = engine().random().Range(0, static_cast<int>(bonusPrefabs.size()));
        // A bonus level that cannot be built gives way to the next one that can.
        for (size_t tries = 0; tries < bonusPrefabs.size() && !bonusPrefabs[static_cast<size_t>(r)]; ++tries)
            r = (r + 1) % static_cast<int>(bonusPrefabs.size());
        // The search above goes once round the list: with three entries and just the first
        // buildable, a start at 1 goes to 2 and then 0. The entry is tested again because the
        // search can also end without a find.
        if (bonusPrefabs[static_cast<size_t>(r)]) lastZoneLoaded = &engine().scene().Instantiate(bonusPrefabs[static_cast<size_t>(r)]);
    }
    if (!lastZoneLoaded) Log::Error("zone manager: no bonus level to place; the bonus round has no level");
    if (createNewEnemy) createNewEnemy();
    if (World::Instance) World::Instance->CheckSwimmingPool(curGameMode, true);
    ShowLoading(false);
    --loading_;
}

// The range tests come first since they guard the index; a sport's list may also be shorter than
// maxCashLvl.
bool ZoneManager::Playable(GameMode gameMode, int cashLevel) const {
    if (!IsGameMode(static_cast<int32_t>(gameMode)) || cashLevel < 1 || cashLevel > maxCashLvl) return false;
    const auto& list = levelPrefabs[static_cast<size_t>(gameMode)].level;
    return static_cast<size_t>(cashLevel) <= list.size() && list[static_cast<size_t>(cashLevel - 1)];
}

int ZoneManager::FirstPlayableLevel(GameMode gameMode) const {
    for (int n = 1; n <= maxCashLvl; ++n)
        if (Playable(gameMode, n)) return n;
    return 0;
}

Routine ZoneManager::ShowMapProgress() {
    // Calculate has already run when the win was saved; the map itself is held back for 4.75 s.
    co_await WaitSeconds(4.75f);
    if (mapProgress) mapProgress->Show();
}

} // namespace gf
