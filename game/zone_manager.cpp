#include "game/zone_manager.h"

#include "game/bonus_bar.h"
#include "game/game_manager.h"
#include "game/map_progress.h"
#include "game/world.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

#include <algorithm>

namespace gf {

namespace {

GameMode NextSport(GameMode mode) {
    return static_cast<GameMode>((static_cast<int>(mode) + 1) % kGameModeCount);
}

const char* GameModeName(GameMode mode) {
    static const char* names[] = {"Soccer", "BasketBall", "Bowling", "SwimmingPool", "Golf"};
    return IsGameMode(static_cast<int32_t>(mode)) ? names[static_cast<int>(mode)] : "an unknown sport";
}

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
    if (random) number = lvl >= 1 && lvl <= maxCashLvl ? randomNumbers[static_cast<size_t>(lvl - 1)] : 0;
    StartLoadZone(gameMode, number);
}

// The level that was lost, which in a shuffled pass is not the one numbered like the position.
void ZoneManager::ReloadZoneAsync() { StartLoadZone(GameManager::gameMode, placedLevel_); }

void ZoneManager::NextZoneAsync() {
    if (bonusLvl) {
        StartRoutine(LoadBonus());
        return;
    }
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
        const int a = save.curLvlProgress + 1;
        const bool passed = a > maxCashLvl;
        const int p = passed ? 1 : a;
        if (curGameMode != GameMode::Golf) {
            StartRoutine(ShowMapProgress());
            if (mapProgress) mapProgress->Calculate(p, maxCashLvl, passed, static_cast<int>(curGameMode));
        }
        gm.SaveData(static_cast<int>(curGameMode), p, passed);
    }
    curCashLvl += 1;
    if (curCashLvl > maxCashLvl) {
        curCashLvl = 1;
        curGameMode = NextSport(curGameMode);
    }
    gm.SaveData(savedLevel + 1, curGameMode);
    CalculateBonus();
}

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
    const auto& list = levelPrefabs[static_cast<size_t>(gameMode)].level;
    if (cashLevel < 1 || cashLevel > maxCashLvl) {
        Log::Error("Не может быть меньше 1 (zone manager: level " + std::to_string(cashLevel) + " of " +
                   GameModeName(gameMode) + " is outside 1.." + std::to_string(maxCashLvl) + "; nothing placed)");
    } else if (static_cast<size_t>(cashLevel) > list.size()) {
        Log::Error(std::string("zone manager: ") + GameModeName(gameMode) + " has no level " + std::to_string(cashLevel) +
                   "; nothing placed");
    } else {
        lastZoneLoaded = &engine().scene().Instantiate(list[static_cast<size_t>(cashLevel - 1)]);
    }
    GameManager::Instance->SetGameMode(gameMode);
    if (createNewEnemy && forMatch) createNewEnemy();
    co_await NextFrame();
    if (forMatch) ShowLoading(false);
    --loading_;
}

Routine ZoneManager::LoadBonus() {
    ++loading_;
    ShowLoading(true);
    if (GameObject* old = lastZoneLoaded.get()) {
        engine().scene().Destroy(*old);
        co_await NextFrame();
    }
    co_await NextFrame();
    if (!bonusPrefabs.empty()) {
        const int r = engine().random().Range(0, static_cast<int>(bonusPrefabs.size()));
        lastZoneLoaded = &engine().scene().Instantiate(bonusPrefabs[static_cast<size_t>(r)]);
    } else {
        Log::Error("zone manager: no bonus level to place; the bonus round has no level");
    }
    if (createNewEnemy) createNewEnemy();
    if (World::Instance) World::Instance->CheckSwimmingPool(curGameMode, true);
    ShowLoading(false);
    --loading_;
}

Routine ZoneManager::ShowMapProgress() {
    co_await WaitSeconds(4.75f);
    if (mapProgress) mapProgress->Show();
}

} // namespace gf
