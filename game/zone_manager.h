#pragma once
// Places the levels and keeps the progress through the sports; sits on the game manager's object.
#include "driving/game_mode.h"
#include "game/level_prefab.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

#include <array>
#include <functional>
#include <vector>

namespace gf {

class BonusBar;
class GameObject;
class MapProgress;

class ZoneManager : public Component {
public:
    static constexpr int kLevelsPerSport = 11;

    std::array<LevelPrefab, kGameModeCount> levelPrefabs;  // indexed by sport
    Ref<GameObject> loadingPanel;
    Ref<MapProgress> mapProgress;
    std::vector<Template> bonusPrefabs;
    Ref<BonusBar> bonusBar;

    int curCashLvl = 0;                  // 1-based position within the sport pass
    GameMode curGameMode = GameMode::Soccer;
    Ref<GameObject> lastZoneLoaded;
    const int maxCashLvl = kLevelsPerSport;
    std::array<int, kLevelsPerSport> randomNumbers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    int bonusCounter = 1;                // 1 + wins since the last bonus level
    // Replaces the opponents for the level just placed; the opponents' side fills it in when the
    // scene is built (nothing happens without it).
    std::function<void()> createNewEnemy;

    virtual bool BonusLvl() const { return bonusLvl; }
    virtual void FirstLoadProgress();          // places the level to continue with at start-up
    virtual void ReloadZoneAsync();            // places the current level again
    virtual void NextZoneAsync();              // places the next level or the bonus level
    virtual void CalculateAndSaveNextZones();  // advances and saves the progress after a win
    virtual void ResetBonus();                 // ends the bonus state
    void LoadCustomZone(int gameMode);         // the sport map's choice

    void LoadZoneAsync(GameMode gameMode, int lvl, bool random);
    void LoadRandomLevels(int gameMode);
    void CalculateBonus();

    Routine LoadZone(GameMode gameMode, int cashLevel);
    // Places a level for the practice range: no opponents, no loading panel, and the level that Retry
    // places stays the match's own.
    void LoadPracticeZone(GameMode gameMode, int cashLevel);
    Routine LoadBonus();
    Routine ShowMapProgress();

    // The level number of the last normal level asked for (0 before the first).
    int placedLevel() const { return placedLevel_; }
    // Whether a level is being replaced right now.
    bool loading() const { return loading_ > 0; }
    // A level stands in the scene, ready for a match.
    bool LevelPlaced() const { return lastZoneLoaded && !loading(); }
    // The first level of the sport that can be built (1-based), or 0 when none can.
    int FirstPlayableLevel(GameMode gameMode) const;

private:
    void ShowLoading(bool shown);
    void StartLoadZone(GameMode gameMode, int cashLevel);
    Routine PlaceZone(GameMode gameMode, int cashLevel, bool forMatch);
    bool Playable(GameMode gameMode, int cashLevel) const;

    bool bonusLvl = false;
    int placedLevel_ = 0;
    int loading_ = 0;
};

} // namespace gf
