#include "game/game_manager.h"

#include "driving/player_controller.h"
#include "driving/speedometer.h"
#include "game/celebration.h"
#include "platform/physics/rigidbody.h"
#include "flight/reward_panels.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "game/world.h"
#include "game/zone_manager.h"
#include "opponents/enemy_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/social_sdk.h"
#include "platform/storage/frame_writes.h"
#include "platform/storage/preference_store.h"
#include "rewards/chest.h"

#include <algorithm>

namespace gf {

// ---- start-up

namespace {
// Writes the game manager's record once at the end of a frame in which a save hook ran.
class FrameSaveWriter : public EngineSystem {
public:
    explicit FrameSaveWriter(Engine&) {}
    Ref<GameManager> pending;
    void EndOfFrame() override {
        if (GameManager* gm = pending.get()) {
            pending = nullptr;
            gm->FlushSave();
        }
    }
};
} // namespace

void GameManager::Awake() {
    // Made now, so a hook in any part of a frame finds it in the end-of-frame walk.
    engine().System<FrameSaveWriter>();
    engine().System<FrameWrites>();
    Instance = this;
    Initialization();
    Publish(true);
}

void GameManager::Publish(bool live) {
    GameManager* self = live ? this : nullptr;
    MatchReports::Instance = self;
    Wallet::Instance = self;
    TrainingPanels::Instance = self;
    PlayerRecord::Instance = self;
    Lanes::Instance = self;
    PlayerAccount::Instance = self;
    RewardPanels::Instance = live ? ui.get() : nullptr;
    MatchCallouts::Instance = live ? ui.get() : nullptr;
}

void GameManager::Initialization() {
    engine().System<AnalyticsSdk>().Initialize();
    SocialInit();
    zoneManager.Reset(GetComponent<ZoneManager>());
    ui.Reset(GetComponent<UI>());
    systemRandom = SystemRandom(engine().ClockSeed());
    MatchPlaying = false;
}

void GameManager::SocialInit() {
    auto& social = engine().System<SocialSdk>();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The SDK outlives this component: its callbacks hold a reference that empties on destroy.
    Ref<GameManager> self(this);
    social.Init([self] { if (self) self->InitCallback(); },
                [self](bool shown) { if (self) self->OnHideGame(shown); });
}

void GameManager::InitCallback() {
    auto& social = engine().System<SocialSdk>();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        Log::Error("social: initialising the SDK failed; the game runs without it");
}

void GameManager::OnHideGame(bool isGameShown) {
    gameHidden = !isGameShown;
    ApplyTimeScale();
}

// Time stands still while the game is hidden or a tutorial panel holds it; coming back to the game
// must not set a panel's frozen match running behind it.
void GameManager::ApplyTimeScale() { engine().time().timeScale = gameHidden || trainingHolds ? 0.0f : 1.0f; }

void GameManager::Start() {
    ReportMissingCollaborators();
    LoadData();
    // A chest owed from the last run (or one whose opening it stopped in) comes first.
    if (ui && ui->chest) ui->chest->ResumeAtStart();
    engine().time().targetFrameRate = 30;
    engine().time().vSyncCount = 0;
    if (zoneManager) zoneManager->FirstLoadProgress();
    if (ui) ui->UpdateLevel();
}

void GameManager::OnDestroy() {
    FlushSave();
    if (Instance != this) return;
    Instance = nullptr;
    Publish(false);
}

void GameManager::ReportMissingCollaborators() const {
    std::string missing;
    auto note = [&missing](bool present, const char* name) {
        if (!present) missing += missing.empty() ? name : std::string(", ") + name;
    };
    note(static_cast<bool>(playerController), "PlayerController");
    note(static_cast<bool>(zoneManager), "ZoneManager");
    note(static_cast<bool>(ui), "UI");
    note(World::Instance != nullptr, "World");
    note(EnemyController::Instance != nullptr, "EnemyController");
    if (!missing.empty()) Log::Info("game manager: the scene has no " + missing + "; their steps are skipped");
}

void GameManager::LoadData() {
    saveData = SaveManager::LoadGameData(&canSave);
    ReconcileCoinTotal();
    CheckLoadNewCar();
    // A car number from another build or a damaged record must not index past the car templates.
    if (saveData.car < 0 || saveData.car >= CarCount()) {
        Log::Warn("the saved car " + std::to_string(saveData.car) + " is not one of the " + std::to_string(CarCount()) +
                  " cars; loading car 0");
        saveData.car = 0;
    }
    if (playerController) {
        playerController->LoadCar(saveData.car);
        playerController->Reset_(false);
    }
    if (ui) ui->LoadInputData(saveData.playerName.value_or(""));
    Coin = saveData.coin;
    if (ui) ui->UpdateCoin();
    if (saveData.level == 1) firstTraining = secondTraining = true;
}

int GameManager::CarCount() const {
    if (playerController && !playerController->prefabCars.empty())
        return static_cast<int>(playerController->prefabCars.size());
    return kCarCount;
}

// ---- the match

bool GameManager::MatchReady(std::string* why) const {
    std::string problem;
    if (zoneManager && !zoneManager->LevelPlaced())
        problem = "This level could not be built: the game's files are damaged.";
    else if (playerController && playerController->prefabMans.empty())
        problem = "There is no driver to throw: the game's files are damaged.";
    if (problem.empty()) return true;
    if (why) *why = problem + " Reinstalling Gearfling puts them right.";
    return false;
}

void GameManager::StartGame() {
    MatchPlaying = true;
    isWin = isLose = enemyWon = false;
    decidingEnemy_ = -1;
    const bool bonus = zoneManager && zoneManager->BonusLvl();
    if (EventTrace* trace = EventTrace::Of(engine())) {
        const int sport = static_cast<int>(gameMode);
        trace->Emit("match_start", {{"level", saveData.level},
                                    {"sport", IsGameMode(sport) ? kGameModeNames[sport] : "?"},
                                    {"position", zoneManager ? zoneManager->curCashLvl : 0},
                                    {"bonus", bonus},
                                    {"car", saveData.car},
                                    {"seed", static_cast<long long>(engine().config().seed)}});
    }
    if (bonus || saveData.level <= 1) {
        if (playerController) playerController->Start_(false);
    } else {
        if (playerController) playerController->Start_(randomPositions[0], false);
        if (EnemyController::Instance) EnemyController::Instance->StartCar();
    }
    PlusGamesPlayed();
}

void GameManager::PlayerWin() {
    if (!MatchPlaying) return;
    MatchPlaying = false;
    isWin = true;
    if (EventTrace* trace = EventTrace::Of(engine())) trace->Emit("outcome", {{"result", "win"}, {"by", "player"}});
    Celebrate();
    if (ui) ui->StartRoutine(ui->WinDelay());
    if (zoneManager) zoneManager->CalculateAndSaveNextZones();
}

void GameManager::Celebrate() {
    Celebration* party = celebration.get();
    PlayerController* player = playerController.get();
    if (!party || !player) return;
    ManController* man = player->manController.get();
    Rigidbody* pelvis = man ? man->rb_Pelvis.get() : nullptr;
    const bool perfect = player->speedometer && player->speedometer->IsPerfect();
    party->Play(pelvis ? pelvis->position() : man ? man->transform().position() : glm::vec3(0.0f), perfect);
}

void GameManager::Lose() {
    if (isWin || isLose) return;
    if (zoneManager && zoneManager->BonusLvl()) {
        // The bonus level ends: no lose panel, the continue button instead.
        if (EventTrace* trace = EventTrace::Of(engine())) trace->Emit("outcome", {{"result", "bonus_over"}});
        if (ui) ShowPanel(ui->continueFromBonusButton, true);
        zoneManager->ResetBonus();
        if (playerController && playerController->manController) playerController->manController->StopFixStackRigidbody();
        return;
    }
    if (bowlingSecondThrow) {
        BowlingSecondTry();
        return;
    }
    MatchPlaying = false;
    if (EventTrace* trace = EventTrace::Of(engine()))
        trace->Emit("outcome", {{"result", "lose"}, {"by", decidingEnemy_ >= 0 ? EventTrace::Racer(decidingEnemy_) : "rest"}});
    if (ui) ui->ShowLose(true);
    isLose = true;
}

void GameManager::EnemyWin(int numberEnemy) {
    // Once the player has won, a later opponent in a mark changes nothing: naming him would put
    // "<nickname> WON" over the win screen, and the label would stay into the next level. Once an
    // opponent has won, the second one's goal does not take the win from him either.
    if (isWin || enemyWon) return;
    enemyWon = true;
    bowlingSecondThrow = false;  // an opponent's win leaves no second throw
    decidingEnemy_ = numberEnemy;
    Lose();
    if (ui) ui->ShowEnemyWon(numberEnemy);
}

void GameManager::BowlingSecondTry() {
    bowlingSecondThrow = false;
    if (EventTrace* trace = EventTrace::Of(engine())) trace->Emit("second_throw", {{"who", "player"}});
    if (ui) ui->ShowCallout(ui->secondTryText, ui->secondTryColor, ui->calloutSeconds);
    if (!playerController) return;
    playerController->Reset_(true);
    playerController->Start_(randomPositions[0], true);
}

void GameManager::Retry() {
    if (playerController) playerController->Reset_(false);
    if (zoneManager) zoneManager->ReloadZoneAsync();
    // The wheel's reward text belongs to the level it was won in.
    if (ui) ui->UpdateRewardSpin("");
}

void GameManager::NextLevel() {
    if (playerController) playerController->Reset_(false);
    if (zoneManager) zoneManager->NextZoneAsync();
    if (!ui) return;
    ui->UpdateRewardSpin("");
    if (zoneManager && zoneManager->BonusLvl())
        ui->UpdateBonus();
    else
        ui->UpdateLevel();
}

void GameManager::SetGameMode(GameMode mode) {
    gameMode = mode;
    bowlingSecondThrow = mode == GameMode::Bowling;
    if (World::Instance) World::Instance->CheckSwimmingPool(mode, false);
}

// ---- tutorial panels

void GameManager::ShowPanel(const Ref<GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

void GameManager::ShowFirstTraining(bool value) {
    if (value) {
        trainingHolds = true;
        ApplyTimeScale();
        if (ui) ShowPanel(ui->trainingPanel1, true);
        return;
    }
    trainingHolds = false;
    ApplyTimeScale();
    // The shift the panel teaches is made for the player.
    if (playerController && playerController->carController) playerController->carController->NextGear();
    if (ui) ShowPanel(ui->trainingPanel1, false);
    firstTraining = false;
}

void GameManager::ShowSecondTraining(bool value) {
    if (value) {
        StartRoutine(SecondTrainingDelay());
        return;
    }
    trainingHolds = false;
    ApplyTimeScale();
    if (ui) ShowPanel(ui->trainingPanel2, false);
    secondTraining = false;
}

Routine GameManager::SecondTrainingDelay() {
    co_await WaitSeconds(0.5f);
    trainingHolds = true;
    ApplyTimeScale();
    if (ui) ShowPanel(ui->trainingPanel2, true);
}

// ---- coins

namespace {
constexpr const char* kTotalCoins = "TotalCoinsCollected";
// The coins of a PlusCoin whose balance may not have reached the save file yet, and that balance.
constexpr const char* kPendingCoins = "PendingCoins";
constexpr const char* kPendingBalance = "PendingCoinBalance";
} // namespace

// The total of coins collected lives in the preferences, the balance in the save file. The total
// is counted first, together with a note of the balance it counts on; the note goes once the
// balance is saved. A crash between the two writes leaves the note, and the next start takes the
// coins back out of the total when the saved balance never got them.
void GameManager::PlusCoin(int value) {
    Coin = SaturatingAdd(Coin, value);
    if (ui) ui->UpdateCoin();
    auto& prefs = engine().System<PreferenceStore>().prefs();
    const int total = SaturatingAdd(prefs.GetInt(kTotalCoins, 0), value);
    if (!canSave || value == 0) {
        prefs.SetInt(kTotalCoins, total);
        SaveCoin();
        return;
    }
    prefs.SetInts({{kTotalCoins, total}, {kPendingCoins, value}, {kPendingBalance, Coin}});
    // The note may go only once the balance is on disk: the note, the record (with any change that
    // was waiting for the end of the frame) and the note's removal are written now, in that order.
    saveData.coin = Coin;
    WriteSave();
    prefs.DeleteKeys({kPendingCoins, kPendingBalance});
    engine().System<FrameWrites>().Commit();
}

void GameManager::ReconcileCoinTotal() {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    if (prefs.GetInt(kTotalCoins, 0) < 0) {
        Log::Warn("the preferences hold a coins-collected total of " + std::to_string(prefs.GetInt(kTotalCoins, 0)) +
                  ", below 0; using 0");
        prefs.SetInt(kTotalCoins, 0);
    }
    if (!prefs.HasKey(kPendingBalance)) return;
    const int pending = prefs.GetInt(kPendingCoins, 0);
    if (saveData.coin != prefs.GetInt(kPendingBalance, 0)) {
        const int total = prefs.GetInt(kTotalCoins, 0);
        const int fixed = std::max(0, SaturatingAdd(total, -pending));
        Log::Warn("the game stopped before " + std::to_string(pending) +
                  " coins reached the save file; the coins-collected total goes back from " + std::to_string(total) +
                  " to " + std::to_string(fixed));
        prefs.SetInt(kTotalCoins, fixed);
    }
    prefs.DeleteKeys({kPendingCoins, kPendingBalance});
}

bool GameManager::MinusCoin(int value) {
    if (Coin < value) return false;
    Coin -= value;
    if (ui) ui->UpdateCoin();
    SaveCoin();
    return true;
}

bool GameManager::SportFinished(int gameModeIndex) const {
    const FlagList& progress = *saveData.progress;
    return gameModeIndex >= 0 && gameModeIndex < static_cast<int>(progress.size()) && progress[static_cast<size_t>(gameModeIndex)];
}

// ---- save hooks

void GameManager::Save() {
    // A save file that could not be opened is kept as it is: this run does not write over it.
    if (!canSave) return;
    // Outside a frame (start-up, tools, tests) there is no end of frame to wait for.
    if (!engine().inFrame()) {
        WriteSave();
        return;
    }
    if (savePending) return;
    savePending = true;
    engine().System<FrameSaveWriter>().pending = this;
}

void GameManager::WriteSave() {
    savePending = false;
    // After the preference changes made before it, at this frame's end (or now outside one).
    engine().System<FrameWrites>().Write(SaveManager::Path(), SaveManager::Encode(saveData));
}

void GameManager::FlushSave() {
    if (savePending) WriteSave();
}

void GameManager::SaveData(int car) {
    saveData.car = car;
    Save();
}

void GameManager::SaveData(const std::string& name) {
    saveData.playerName = name;
    Save();
}

void GameManager::SaveData(int level, GameMode mode) {
    saveData.level = level;
    saveData.gameMode = mode;
    Save();
}

void GameManager::SaveData(int gameModeIndex, int lvlprogress, bool isPassed) {
    if (!IsGameMode(gameModeIndex)) {
        Log::Error("game manager: no sport " + std::to_string(gameModeIndex) + " to store progress for; nothing saved");
        return;
    }
    saveData.curLvlProgress = lvlprogress;
    (*saveData.progress)[static_cast<size_t>(gameModeIndex)] = isPassed;
    Save();
}

void GameManager::SaveOpenCar(int number) {
    if (number < 0 || number >= static_cast<int>(saveData.unlockCars->size())) {
        Log::Error("game manager: no car " + std::to_string(number) + " to unlock; nothing unlocked");
        return;
    }
    const bool fresh = !(*saveData.unlockCars)[static_cast<size_t>(number)];
    (*saveData.unlockCars)[static_cast<size_t>(number)] = true;
    Save();
    if (fresh) engine().System<Audio>().PlaySound("car_unlock");
}

void GameManager::SaveCoin() {
    saveData.coin = Coin;
    Save();
}

void GameManager::PlusGamesPlayed() {
    saveData.gamesPlayed = SaturatingAdd(saveData.gamesPlayed, 1);
    Save();
}

void GameManager::CheckLoadNewCar() {
    const size_t count = static_cast<size_t>(CarCount());
    const FlagList& saved = *saveData.unlockCars;
    if (saved.size() == count) return;
    // A new list: copies of the record handed out earlier keep the old one.
    auto fitted = std::make_shared<FlagList>(count, false);
    std::copy_n(saved.begin(), std::min(saved.size(), count), fitted->begin());
    if (saved.size() > count)
        Log::Warn("the save lists " + std::to_string(saved.size()) + " cars, the game has " + std::to_string(count) +
                  "; the extra flags are dropped");
    saveData.unlockCars = fitted;
    Save();
}

} // namespace gf
