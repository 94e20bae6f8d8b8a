#pragma once
// Runs the game from start-up to the end of each match: the save record, the coins, the sport,
// the match outcome, the tutorial panels of the first level and the three lanes. The match pieces
// below reach it through the narrow interfaces it fills in (MatchReports, Wallet, TrainingPanels,
// PlayerRecord, Lanes, PlayerAccount) and read the shared MatchState.
#include "driving/game_mode.h"
#include "driving/match_state.h"
#include "driving/training_panels.h"
#include "flight/match_reports.h"
#include "flight/wallet.h"
#include "game/save_data.h"
#include "opponents/lanes.h"
#include "opponents/player_record.h"
#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "rewards/player_account.h"

#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gf {

class Celebration;
class PlayerController;
class ZoneManager;
class UI;

class GameManager : public Component,
                    public MatchState,
                    public MatchReports,
                    public Wallet,
                    public TrainingPanels,
                    public PlayerRecord,
                    public Lanes,
                    public PlayerAccount {
public:
    static inline GameManager* Instance = nullptr;
    static inline int Coin = 0;
    // The number of player cars when the scene gives no car templates.
    static constexpr int kCarCount = gf::SaveData::kFirstRunCarCount;

    Ref<PlayerController> playerController;
    Ref<Celebration> celebration;  // confetti and cheering crowds for the player's goal
    bool firstTraining = false;   // tutorial panel 1 (gear shift) still to be shown
    bool secondTraining = false;  // tutorial panel 2 (steering the man) still to be shown

    gf::SaveData GetSaveData() const { return saveData; }
    UI* GetUI() const { return ui.get(); }
    const std::array<float, 3>& RandomPositions() const override { return randomPositions; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Whether a match could end if it started now: a level stands in the scene and there is a man to
    // throw. When not, `why` says so in words for the player.
    bool MatchReady(std::string* why) const;
    void StartGame();
    void PlayerWin() override;
    void Lose() override;
    void EnemyWin(int numberEnemy) override;
    void BowlingSecondTry();
    void Retry();
    void NextLevel();
    void SetGameMode(GameMode mode);

    bool FirstTrainingDue() const override { return firstTraining; }
    bool SecondTrainingDue() const override { return secondTraining; }
    void ShowFirstTraining(bool value) override;
    void ShowSecondTraining(bool value) override;
    Routine SecondTrainingDelay();

    int Level() const override { return saveData.level; }
    std::string PlayerName() const override { return saveData.playerName.value_or(""); }

    void NewRandomPositions() override { ShuffleArrays(randomPositions); }
    // In place, every order equally likely: the last entry swaps with any entry up to itself, and so on down.
    template <class Array>
    void ShuffleArrays(Array& array) {
        using std::swap;
        for (int k = static_cast<int>(std::size(array)); k >= 2; --k) {
            const int j = systemRandom.Next(k);
            swap(array[static_cast<size_t>(j)], array[static_cast<size_t>(k - 1)]);
        }
    }

    void PlusCoin(int value) override;
    bool MinusCoin(int value) override;

    // What the shop, the chest and the achievements read.
    int Coins() const override { return Coin; }
    int ChosenCar() const override { return saveData.car; }
    std::vector<bool> UnlockedCars() const override { return *saveData.unlockCars; }
    int GamesPlayed() const override { return saveData.gamesPlayed; }
    bool SportFinished(int gameModeIndex) const override;
    PlayerController* Player() const override { return playerController.get(); }

    // Save hooks: each changes the record and rewrites the whole file. Inside a frame the hooks of
    // the frame share one write of the whole record at its end (before the next frame begins).
    void SaveData(int car) override;
    void SaveData(const std::string& name);
    void SaveData(int level, GameMode mode);
    void SaveData(int gameModeIndex, int lvlprogress, bool isPassed);
    void SaveOpenCar(int number) override;
    void SaveCoin();
    void CheckLoadNewCar();
    // Writes a save that waits for the end of the frame now.
    void FlushSave();

    // The number of car templates the saved car list is fitted to.
    int CarCount() const;

private:
    void Initialization();
    // Fills in (or, on destroy, empties) the interfaces through which the pieces below reach the game.
    void Publish(bool live);
    void LoadData();
    void PlusGamesPlayed();
    void SocialInit();
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void ApplyTimeScale();
    void Celebrate();
    void Save();
    void WriteSave();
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
    int decidingEnemy_ = -1;  // the opponent whose win is ending the match, for the event trace
    bool enemyWon = false;      // an opponent's win has been named this match
    bool gameHidden = false;    // the social layer reports the game hidden
    bool trainingHolds = false; // a tutorial panel holds the game still
    bool canSave = true;  // false when the save file exists but could not be opened
    bool savePending = false;  // a hook ran this frame; the record is written at its end
};

} // namespace gf
