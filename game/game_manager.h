#pragma once
// Runs the game from start-up to the end of each match: the save record, the coins, the sport,
// the match outcome, the tutorial panels of the first level and the three lanes.
#include "game/game_mode.h"
#include "game/save_data.h"
#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <array>
#include <iterator>
#include <string>
#include <utility>

namespace gf {

class PlayerController;
class ZoneManager;
class UI;

class GameManager : public Component {
public:
    static inline GameManager* Instance = nullptr;
    static inline GameMode gameMode = GameMode::Soccer;  // sport of the last normal level placed
    static inline bool MatchPlaying = false;
    static inline int Coin = 0;
    // The number of player cars when the scene gives no car templates.
    static constexpr int kCarCount = gf::SaveData::kFirstRunCarCount;

    Ref<PlayerController> playerController;
    bool firstTraining = false;   // tutorial panel 1 (gear shift) still to be shown
    bool secondTraining = false;  // tutorial panel 2 (steering the man) still to be shown

    gf::SaveData GetSaveData() const { return saveData; }
    UI* GetUI() const { return ui.get(); }
    const std::array<float, 3>& RandomPositions() const { return randomPositions; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Whether a match could end if it started now: a level stands in the scene and there is a man to
    // throw. When not, `why` says so in words for the player.
    bool MatchReady(std::string* why) const;
    void StartGame();
    void PlayerWin();
    void Lose();
    void EnemyWin(int numberEnemy);
    void BowlingSecondTry();
    void Retry();
    void NextLevel();
    void SetGameMode(GameMode mode);

    void ShowFirstTraining(bool value);
    void ShowSecondTraining(bool value);
    Routine SecondTrainingDelay();

    void NewRandomPositions() { ShuffleArrays(randomPositions); }
    // In place, every order equally likely: the last entry swaps with any entry up to itself, and so on down.
    template <class Array>
    void ShuffleArrays(Array& array) {
        using std::swap;
        for (int k = static_cast<int>(std::size(array)); k >= 2; --k) {
            const int j = systemRandom.Next(k);
            swap(array[static_cast<size_t>(j)], array[static_cast<size_t>(k - 1)]);
        }
    }

    void PlusCoin(int value);
    bool MinusCoin(int value);

    // Save hooks: each changes the record and rewrites the whole file.
    void SaveData(int car);
    void SaveData(const std::string& name);
    void SaveData(int level, GameMode mode);
    void SaveData(int gameModeIndex, int lvlprogress, bool isPassed);
    void SaveOpenCar(int number);
    void SaveCoin();
    void CheckLoadNewCar();

    // The number of car templates the saved car list is fitted to.
    int CarCount() const;

private:
    void Initialization();
    void LoadData();
    void PlusGamesPlayed();
    void SocialInit();
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void Save();
    void ReportMissingCollaborators() const;
    void ReconcileCoinTotal();
    void ShowPanel(const Ref<GameObject>& panel, bool shown);

    gf::SaveData saveData;
    Ref<ZoneManager> zoneManager;
    Ref<UI> ui;
    SystemRandom systemRandom{0};
    std::array<float, 3> randomPositions{-4.0f, 0.0f, 4.0f};
    bool bowlingSecondThrow = false;
    bool isWin = false;
    bool isLose = false;
    bool canSave = true;  // false when the save file exists but could not be opened
};

} // namespace gf
