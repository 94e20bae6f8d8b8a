// The game manager in a scene with small stand-ins for its collaborators, saving to a real dat.sm.
#include "data_folder_rig.h"
#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "flight/man_controller.h"
#include "game/game_manager.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "game/world.h"
#include "game/zone_manager.h"
#include "opponents/enemy_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/social_sdk.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preference_store.h"
#include "platform/storage/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

namespace fs = std::filesystem;

// What the stand-ins were asked to do, in order.
struct Calls {
    std::vector<std::string> list;
    void Add(std::string s) { list.push_back(std::move(s)); }
    int Count(const std::string& s) const { return static_cast<int>(std::count(list.begin(), list.end(), s)); }
    bool Has(const std::string& s) const { return Count(s) > 0; }
    // `a` comes before `b`.
    bool Before(const std::string& a, const std::string& b) const {
        // The first entry equal to each text is what counts, and a text that was not logged makes
        // the answer false. A true result therefore also proves that both calls happened.
        auto ia = std::find(list.begin(), list.end(), a);
        auto ib = std::find(list.begin(), list.end(), b);
        return ia != list.end() && ib != list.end() && ia < ib;
    }
};

// The cast drops the fraction, which loses nothing for the lanes -4, 0 and 4: -4.0f becomes "-4".
std::string LaneText(float x) { return std::to_string(static_cast<int>(x)); }

struct StandInUI : UI {
    explicit StandInUI(Calls* c) : calls(c) {}
    // The level is read through GameManager::Instance at the moment of the call, so the manager
    // must have set Instance and loaded its record first. The logged number is the level the label
    // would have shown then.
    void UpdateLevel() override { calls->Add("UpdateLevel: LEVEL " + std::to_string(GameManager::Instance->GetSaveData().level)); }
    void UpdateBonus() override { calls->Add("UpdateBonus"); }
    void UpdateCoin() override { calls->Add("UpdateCoin " + std::to_string(GameManager::Coin)); }
    void ShowLose(bool v) override { calls->Add("ShowLose " + std::to_string(v)); }
    void ShowEnemyWon(int n) override { calls->Add("ShowEnemyWon " + std::to_string(n)); }
    // The name is kept in a field instead of the call list, so exact list comparisons are not
    // disturbed by it.
    void LoadInputData(const std::string& name) override { inputText = name; }
    // co_return makes this a coroutine that ends without any wait. The entry is added when the
    // body runs, which need not be at the call itself, so tests run a frame before counting
    // "WinDelay".
    Routine WinDelay() override {
        calls->Add("WinDelay");
        co_return;
    }
    Calls* calls;
    std::string inputText;
};

struct StandInZone : ZoneManager {
    explicit StandInZone(Calls* c) : calls(c) {}
    bool BonusLvl() const override { return bonus; }
    void FirstLoadProgress() override { calls->Add("FirstLoadProgress"); }
    void ReloadZoneAsync() override { calls->Add("ReloadZoneAsync"); }
    void NextZoneAsync() override {
        calls->Add("NextZoneAsync");
        // The flag changes inside the call, so a caller that asks BonusLvl() afterwards sees the
        // kind of the new zone, and one that asked before would see the old one.
        bonus = nextIsBonus;
    }
    void CalculateAndSaveNextZones() override { calls->Add("CalculateAndSaveNextZones"); }
    void ResetBonus() override {
        calls->Add("ResetBonus");
        bonus = false;
    }
    Calls* calls;
    bool bonus = false;
    bool nextIsBonus = false;
};

struct StandInWorld : World {
    explicit StandInWorld(Calls* c) : calls(c) {}
    void Awake() override { Instance = this; }
    // Instance is cleared just when it still points here. If a newer world had already taken the
    // place, destroying this one must not wipe that pointer.
    void OnDestroy() override { if (Instance == this) Instance = nullptr; }
    void CheckSwimmingPool(GameMode mode, bool bonusLvl) override {
        // The sport is logged as its enum number and the flag as 0 or 1, so "CheckSwimmingPool 2
        // 0" is bowling outside a bonus level.
        calls->Add("CheckSwimmingPool " + std::to_string(static_cast<int>(mode)) + " " + std::to_string(bonusLvl));
    }
    Calls* calls;
};

struct StandInEnemies : EnemyController {
    explicit StandInEnemies(Calls* c) : calls(c) {}
    void Awake() override { Instance = this; }
    void OnDestroy() override { if (Instance == this) Instance = nullptr; }
    void StartCar() override { calls->Add("StartCar"); }
    Calls* calls;
};

struct StandInCar : CarController {
    explicit StandInCar(Calls* c) : calls(c) {}
    void NextGear() override { calls->Add("NextGear"); }
    Calls* calls;
};

struct StandInMan : ManController {
    explicit StandInMan(Calls* c) : calls(c) {}
    void StopFixStackRigidbody() override { calls->Add("StopFixStackRigidbody"); }
    Calls* calls;
};

struct StandInPlayer : PlayerController {
    explicit StandInPlayer(Calls* c) : calls(c) {}
    void LoadCar(int n) override { calls->Add("LoadCar " + std::to_string(n)); }
    void Reset_(bool second) override { calls->Add("Reset_ " + std::to_string(second)); }
    void Start_(bool second) override { calls->Add("Start_ " + std::to_string(second)); }
    // The lane makes this entry one word longer than that of the overload above: "Start_ -4 0"
    // against "Start_ 0". Calls::Has compares whole strings, so the start without a lane cannot be
    // mistaken for a start from lane 0, which logs "Start_ 0 0".
    void Start_(float x, bool second) override { calls->Add("Start_ " + LaneText(x) + " " + std::to_string(second)); }
    Calls* calls;
};

class GameManagerTest : public ::testing::Test {
protected:
    // The game is not started here. A test first writes the save file or preferences it wants,
    // then calls Boot, because start-up is when they are read.
    void SetUp() override {
        folder.emplace("gf-gm");
        dir = folder->path;
        GameManager::Coin = 12345;  // left over from an earlier game manager; start-up must set it
        // These statics outlive an engine and so carry over between tests. Starting from true
        // means that a test finding MatchPlaying false after Boot has proved that start-up cleared
        // it.
        GameManager::MatchPlaying = true;
        GameManager::gameMode = GameMode::Golf;
        Log::SetQuiet(true);
    }
    void TearDown() override {
        // The engine goes first, so that its objects and systems are destroyed while the data
        // folder still exists; the folder is released last.
        engine.reset();
        Log::SetQuiet(false);
        folder.reset();
    }

    std::string SavePath() const { return (dir / "dat.sm").string(); }
    // ASSERT_TRUE returns from this helper alone: a failed write marks the test as failed, but the
    // test body carries on after the call.
    void WriteSave(const SaveData& d) { ASSERT_TRUE(AtomicFile::Write(SavePath(), SaveManager::Encode(d))); }
    std::optional<SaveData> OnDisk() const {
        // A missing file and a file that does not decode both come back as nullopt. Tests that go
        // on to read fields either assert the result first or dereference it where a save is known
        // to exist.
        auto bytes = AtomicFile::Read(SavePath());
        return bytes ? SaveManager::Decode(*bytes) : std::nullopt;
    }
    // Every write replaces the file, so a new inode means it was written.
    ino_t SaveInode() const {
        struct stat st {};
        // With no file the answer is 0, so the very first write also shows up as a change, from 0
        // to a real inode.
        return ::stat(SavePath().c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // The scene as the game builds it, with `carTemplates` car templates; runs the first frame.
    void Boot(int carTemplates = 35) {
        EngineConfig config;
        config.seed = 99;
        engine = std::make_unique<Engine>(config);
        Scene& scene = engine->scene();
        scene.CreateObject("World").AddComponent<StandInWorld>(&calls);
        scene.CreateObject("EnemyController").AddComponent<StandInEnemies>(&calls);
        player = &scene.CreateObject("Player").AddComponent<StandInPlayer>(&calls);
        // The template bodies are empty because StandInPlayer::LoadCar just logs the number. What
        // matters here is how many templates there are, since the saved car list is fitted to that
        // count.
        for (int i = 0; i < carTemplates; ++i) player->prefabCars.push_back({"Car" + std::to_string(i), [](GameObject&) {}});
        player->carController.Reset(&scene.CreateObject("Car").AddComponent<StandInCar>(&calls));
        player->manController.Reset(&scene.CreateObject("Man").AddComponent<StandInMan>(&calls));
        // Zone, UI and manager are built on one object. Boot hands the manager its player but
        // neither the zone nor the UI, so it has to find those two itself.
        Template managers{"GameManager", [this](GameObject& root) {
                              zone = &root.AddComponent<StandInZone>(&calls);
                              ui = &root.AddComponent<StandInUI>(&calls);
                              gm = &root.AddComponent<GameManager>();
                          }};
        scene.Instantiate(managers);
        // The reference is filled in after Instantiate and before the first frame below, so the
        // player is in place by the time that frame calls LoadCar and Reset_.
        gm->playerController.Reset(player);
        auto panel = [&scene](const char* name) {
            GameObject& o = scene.CreateObject(name);
            // Panels start hidden, so a later activeSelf() of true proves that the manager showed
            // them.
            o.SetActive(false);
            return Ref<GameObject>(&o);
        };
        ui->trainingPanel1 = panel("TrainingPanel1");
        ui->trainingPanel2 = panel("TrainingPanel2");
        ui->continueFromBonusButton = panel("ContinueFromBonus");
        engine->Frame(0.02);
    }
    void Frames(double seconds) {
        // Rounding guards against a quotient that lands just under a whole number, where
        // truncation would drop a frame. 0.4 seconds gives 20 frames and 1.0 gives 50.
        for (long i = std::lround(seconds / 0.02); i > 0; --i) engine->Frame(0.02);
    }
    SaveData Saved(int level) {
        SaveData d;
        d.level = level;
        return d;
    }

    std::optional<testing::TempDataFolder> folder;
    fs::path dir;
    Calls calls;
    std::unique_ptr<Engine> engine;
    // These four raw pointers refer to components owned by the engine's scene. They are valid from
    // Boot until engine.reset() and dangle after it until the next Boot fills them again.
    GameManager* gm = nullptr;
    StandInUI* ui = nullptr;
    StandInZone* zone = nullptr;
    StandInPlayer* player = nullptr;
};

// ---- start-up

TEST_F(GameManagerTest, FirstRunStartsFromTheFirstRunRecordWithoutWriting) {
    Boot();
    EXPECT_EQ(GameManager::Instance, gm);
    EXPECT_EQ(gm->GetUI(), ui);
    EXPECT_TRUE(calls.Before("LoadCar 0", "Reset_ 0"));
    EXPECT_EQ(ui->inputText, "Player");
    EXPECT_EQ(GameManager::Coin, 0);
    EXPECT_TRUE(calls.Has("UpdateCoin 0"));
    EXPECT_TRUE(gm->firstTraining);
    EXPECT_TRUE(gm->secondTraining);
    EXPECT_FALSE(GameManager::MatchPlaying);
    // The label has to come after the zone's progress is loaded. Before() also requires the level
    // text to be exactly 1, the level of the first-run record.
    EXPECT_TRUE(calls.Before("FirstLoadProgress", "UpdateLevel: LEVEL 1"));
    EXPECT_EQ(engine->time().targetFrameRate, 30);
    EXPECT_EQ(engine->time().vSyncCount, 0);
    EXPECT_EQ(engine->time().timeScale, 1.0f);
    EXPECT_TRUE(engine->System<AnalyticsSdk>().initialized());
    EXPECT_EQ(engine->System<SocialSdk>().activations(), 1);  // activated once its init finished
    EXPECT_FALSE(fs::exists(SavePath()));  // the first run writes nothing until progress changes
}

TEST_F(GameManagerTest, SavedRecordIsLoadedAndLaterLevelsHaveNoTutorial) {
    SaveData d = Saved(14);
    d.car = 6;
    d.coin = 321;
    // A name outside ASCII shows that the text survives encoding, decoding and the way to the
    // input field unchanged.
    d.playerName = "Ирина";
    WriteSave(d);
    Boot();
    EXPECT_TRUE(calls.Has("LoadCar 6"));
    EXPECT_EQ(ui->inputText, "Ирина");
    EXPECT_EQ(GameManager::Coin, 321);
    EXPECT_FALSE(gm->firstTraining);
    EXPECT_FALSE(gm->secondTraining);
    EXPECT_TRUE(calls.Has("UpdateLevel: LEVEL 14"));
    EXPECT_EQ(gm->GetSaveData(), d);
}

TEST_F(GameManagerTest, HiddenGameStandsTimeStill) {
    Boot();
    auto& social = engine->System<SocialSdk>();
    // No frame runs between the notice and the check, so the time scale has to change within the
    // notification itself.
    social.NotifyGameVisibility(false);
    EXPECT_EQ(engine->time().timeScale, 0.0f);
    social.NotifyGameVisibility(true);
    EXPECT_EQ(engine->time().timeScale, 1.0f);
}

TEST_F(GameManagerTest, CarListIsFittedToTheCarTemplates) {
    auto flags = [](size_t n, std::vector<size_t> set) {
        auto f = std::make_shared<FlagList>(n, false);
        for (size_t i : set) (*f)[i] = true;
        return f;
    };
    // `written` says whether start-up must save the fitted list. A wrong length is written back:
    // 30 flags grow to 35, 40 are cut to 35. A bad car number alone is not, as the row with car -3
    // and 35 flags shows: car 0 is loaded and the file is left as it was.
    const struct Case {
        const char* name;
        size_t saved;
        int templates;
        int car;
        bool written;
        FlagList want;
        std::string load;
    } cases[] = {
        {"shorter list grows", 30, 35, 29, true, *flags(35, {0, 5, 29}), "LoadCar 29"},
        {"right length, no write", 35, 35, 5, false, *flags(35, {0, 5, 29, 34}), "LoadCar 5"},
        {"longer list is cut, shared flags kept", 40, 35, 5, true, *flags(35, {0, 5, 29, 34}), "LoadCar 5"},
        {"car past the templates loads car 0", 40, 35, 38, true, *flags(35, {0, 5, 29, 34}), "LoadCar 0"},
        {"negative car loads car 0", 35, 35, -3, false, *flags(35, {0, 5, 29, 34}), "LoadCar 0"},
        {"no templates in the scene: the 35 cars", 20, 0, 3, true, *flags(35, {0, 5}), "LoadCar 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows expect "LoadCar 5", so entries left from an earlier row could satisfy a later
        // one.
        calls = {};
        std::vector<size_t> set = {0, 5, 29, 34, 39};
        // Indices past the saved length are dropped before `flags` writes through them, as
        // operator[] does no bounds check. A length of 30 leaves 0, 5 and 29; a length of 20
        // leaves 0 and 5.
        set.erase(std::remove_if(set.begin(), set.end(), [&](size_t i) { return i >= c.saved; }), set.end());
        SaveData d = Saved(3);
        d.car = c.car;
        d.unlockCars = flags(c.saved, set);
        WriteSave(d);
        const ino_t before = SaveInode();
        Boot(c.templates);
        EXPECT_TRUE(calls.Has(c.load));
        EXPECT_EQ(*gm->GetSaveData().unlockCars, c.want);
        EXPECT_EQ(SaveInode() != before, c.written);
        // When no write is expected, the file must still hold the list exactly as it was saved,
        // whatever the game holds in memory.
        EXPECT_EQ(*OnDisk()->unlockCars, c.written ? c.want : *d.unlockCars);
        // Without this, Boot's assignment would construct the next engine before destroying the
        // old one, and two games would briefly share the static instances and the data folder.
        engine.reset();
    }
}

// ---- coins

TEST_F(GameManagerTest, MinusCoinAtExactlyTheBalanceSucceeds) {
    SaveData d = Saved(2);
    d.coin = 50;
    WriteSave(d);
    Boot();
    const ino_t before = SaveInode();
    EXPECT_FALSE(gm->MinusCoin(51));
    EXPECT_EQ(GameManager::Coin, 50);
    EXPECT_EQ(SaveInode(), before);  // refused: nothing written
    EXPECT_EQ(calls.Count("UpdateCoin 50"), 1);  // only the one at start-up
    EXPECT_TRUE(gm->MinusCoin(50));
    EXPECT_EQ(GameManager::Coin, 0);
    EXPECT_TRUE(calls.Has("UpdateCoin 0"));
    EXPECT_EQ(OnDisk()->coin, 0);
    // The balance is now 0, so a price of 1 is refused while a price of 0 still succeeds. It is
    // the same rule as above: paying needs a price no greater than the balance.
    EXPECT_FALSE(gm->MinusCoin(1));
    EXPECT_TRUE(gm->MinusCoin(0));
}

TEST_F(GameManagerTest, PlusCoinSavesTheBalanceAndCountsTotalCoinsCollected) {
    // Written before Boot so that the game's own preference store starts from 100. The two gains
    // then give 100 + 25 + 40 = 165.
    Preferences(DataFolder::File("prefs.json")).SetInt("TotalCoinsCollected", 100);
    Boot();
    gm->PlusCoin(25);
    gm->PlusCoin(40);
    EXPECT_EQ(GameManager::Coin, 65);
    EXPECT_TRUE(calls.Before("UpdateCoin 25", "UpdateCoin 65"));
    EXPECT_EQ(OnDisk()->coin, 65);
    EXPECT_EQ(gm->GetSaveData().coin, 65);
    // Kept by the preference store across a restart.
    EXPECT_EQ(Preferences(DataFolder::File("prefs.json")).GetInt("TotalCoinsCollected"), 165);
    // Spending does not lower the total.
    EXPECT_TRUE(gm->MinusCoin(65));
    EXPECT_EQ(engine->System<PreferenceStore>().prefs().GetInt("TotalCoinsCollected"), 165);
}

TEST_F(GameManagerTest, CountersStopAtTheTopInsteadOfWrappingToNegative) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Balance and total are capped separately. From kMax - 3, a gain of 100 stops the balance at
    // kMax, yet the total still rises by the full 100. A stored total of -50 is first raised to 0,
    // so a gain of 5 leaves 5, not -45.
    const struct {
        const char* name;
        int32_t coin, games, total;  // stored at start
        std::function<void(GameManager&)> step;
        int32_t coinAfter, gamesAfter, totalAfter;
    } cases[] = {
        {"coins just below", kMax - 3, 0, 0, [](GameManager& g) { g.PlusCoin(2); }, kMax - 1, 0, 2},
        {"coins at the top", kMax - 3, 0, 0, [](GameManager& g) { g.PlusCoin(100); }, kMax, 0, 100},
        {"coins past it twice", kMax, 0, 0, [](GameManager& g) { g.PlusCoin(kMax); g.PlusCoin(kMax); }, kMax, 0, kMax},
        {"total at the top", 10, 0, kMax - 1, [](GameManager& g) { g.PlusCoin(5); }, 15, 0, kMax},
        {"total below zero is fitted", 10, 0, -50, [](GameManager& g) { g.PlusCoin(5); }, 15, 0, 5},
        {"games played at the top", 0, kMax, 0, [](GameManager& g) { g.StartGame(); }, 0, kMax, 0},
        {"games played just below", 0, kMax - 1, 0, [](GameManager& g) { g.StartGame(); g.StartGame(); }, 0, kMax, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from an empty folder, so neither the save nor any preference key of the
        // row before can reach this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        SaveData d = Saved(3);
        d.coin = c.coin;
        d.gamesPlayed = c.games;
        WriteSave(d);
        Preferences(DataFolder::File("prefs.json")).SetInt("TotalCoinsCollected", c.total);
        Boot();
        c.step(*gm);
        EXPECT_EQ(GameManager::Coin, c.coinAfter);
        const auto disk = OnDisk();
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->coin, c.coinAfter);
        EXPECT_EQ(disk->gamesPlayed, c.gamesAfter);
        // A new Preferences object reads the file again, so this checks what was stored and not
        // what the running game holds in memory.
        EXPECT_EQ(Preferences(DataFolder::File("prefs.json")).GetInt("TotalCoinsCollected"), c.totalAfter);
        engine.reset();
    }
}

TEST_F(GameManagerTest, SavedValuesOutOfTheirRangeAreFittedAtStartWithALogLineEach) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // `spoil` puts one value out of range in an otherwise valid record, and `fitted` tells whether
    // start-up moved it to the nearest allowed one. Positions run from 1 to 11, so 12 and 255
    // become 11 while 0 and the smallest integer become 1. An unknown sport becomes soccer.
    const struct {
        const char* name;
        std::function<void(SaveData&)> spoil;
        std::function<bool(const SaveData&)> fitted;
    } cases[] = {
        {"position 0", [](SaveData& d) { d.curLvlProgress = 0; }, [](const SaveData& d) { return d.curLvlProgress == 1; }},
        {"position 12", [](SaveData& d) { d.curLvlProgress = 12; }, [](const SaveData& d) { return d.curLvlProgress == 11; }},
        {"position 255", [](SaveData& d) { d.curLvlProgress = 255; }, [](const SaveData& d) { return d.curLvlProgress == 11; }},
        {"position negative", [=](SaveData& d) { d.curLvlProgress = kMin; }, [](const SaveData& d) { return d.curLvlProgress == 1; }},
        {"level 0", [](SaveData& d) { d.level = 0; }, [](const SaveData& d) { return d.level == 1; }},
        {"level negative", [](SaveData& d) { d.level = -40; }, [](const SaveData& d) { return d.level == 1; }},
        {"coins negative", [](SaveData& d) { d.coin = -5; }, [](const SaveData& d) { return d.coin == 0; }},
        {"games negative", [=](SaveData& d) { d.gamesPlayed = kMin; }, [](const SaveData& d) { return d.gamesPlayed == 0; }},
        {"sport 9", [](SaveData& d) { d.gameMode = static_cast<GameMode>(9); },
         [](const SaveData& d) { return d.gameMode == GameMode::Soccer; }},
        {"all at the top stay", [=](SaveData& d) { d.level = d.coin = d.gamesPlayed = kMax; },
         [=](const SaveData& d) { return d.level == kMax && d.coin == kMax && d.gamesPlayed == kMax; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        SaveData d = Saved(5);
        d.curLvlProgress = 5;
        c.spoil(d);
        WriteSave(d);
        // The log lives in the folder that is emptied for each row, so the count below cannot
        // include lines from an earlier row.
        const std::string logFile = (dir / "test.log").string();
        Log::SetFile(logFile);
        Boot();
        Log::SetFile("");
        EXPECT_TRUE(c.fitted(gm->GetSaveData()));
        // The expected count hangs on the row's name. Renaming that row means changing this text
        // too, or the test will wait for a log line that does not come.
        const bool spoilt = std::string(c.name) != "all at the top stay";
        const auto log = AtomicFile::Read(logFile);
        ASSERT_TRUE(log);
        const std::string text(log->begin(), log->end());
        size_t lines = 0;
        // Counts how often the phrase occurs, which equals the number of messages as long as each
        // one contains it once. Rewording the manager's messages therefore affects this test.
        for (size_t at = text.find("the save file"); at != std::string::npos; at = text.find("the save file", at + 1)) ++lines;
        EXPECT_EQ(lines, spoilt ? 1u : 0u) << text;
        engine.reset();
    }
}

// A kill between the two files of PlusCoin: the total counts no coin that the balance lost, and loses none it kept.
TEST_F(GameManagerTest, CoinsCollectedTotalAgreesWithTheSavedBalanceAfterACrashBetweenTheFiles) {
    // The note names the balance that the gain should lead to and the coins it added. With 70 on
    // disk and 70 in the note, the gain was saved and the total stays 120. With 50 on disk it was
    // lost, so its 20 coins come off again: 120 - 20 = 100. A pendingBalance of -1 means that no
    // note is written.
    const struct {
        const char* name;
        int32_t savedCoin;  // what the save file holds when the game starts again
        int pendingBalance, pendingCoins, total;
        int totalAfter;
    } cases[] = {
        {"the balance was saved", 70, 70, 20, 120, 120},
        {"the balance was not saved", 50, 70, 20, 120, 100},
        {"no note: nothing to put right", 50, -1, 0, 120, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        SaveData d = Saved(3);
        d.coin = c.savedCoin;
        WriteSave(d);
        {
            // The inner scope ends this object before Boot, so the game opens the preference file
            // with no second writer alive.
            Preferences prefs(DataFolder::File("prefs.json"));
            prefs.SetInt("TotalCoinsCollected", c.total);
            if (c.pendingBalance >= 0) prefs.SetInts({{"PendingCoins", c.pendingCoins}, {"PendingCoinBalance", c.pendingBalance}});
        }
        Boot();
        const Preferences after(DataFolder::File("prefs.json"));
        EXPECT_EQ(after.GetInt("TotalCoinsCollected"), c.totalAfter);
        // The note has to be gone in every row, whether or not the total was corrected. If it
        // stayed, the next start could take the same coins off again.
        EXPECT_FALSE(after.HasKey("PendingCoins"));
        EXPECT_FALSE(after.HasKey("PendingCoinBalance"));
        EXPECT_EQ(GameManager::Coin, c.savedCoin);
        // A normal PlusCoin leaves no note behind.
        gm->PlusCoin(5);
        EXPECT_FALSE(Preferences(DataFolder::File("prefs.json")).HasKey("PendingCoinBalance"));
        engine.reset();
    }
}

TEST_F(GameManagerTest, AKillWhileTheBalanceIsBeingSavedCountsNoCoinTwiceOrNever) {
    SaveData d = Saved(3);
    d.coin = 50;
    d.playerName = std::string(4000, 'n');  // a save file larger than the preference file
    WriteSave(d);
    Preferences(DataFolder::File("prefs.json")).SetInt("TotalCoinsCollected", 120);
    // The fork comes before any Boot, so parent and child share no running engine, just the folder
    // on disk. The file size limit set below holds for the child alone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the preference file but not for the save: the kernel kills the process in the
        // middle of the save write, the worst moment for the two files.
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Boot();
        // The write is meant to end the process here. Should it return, _exit leaves with status 0
        // without running the fixture's teardown, which would remove the folder the parent still
        // needs, and the parent then fails on WIFSIGNALED.
        gm->PlusCoin(20);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to die in the save write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    Boot();
    // The gain of 20 was heading for a balance of 70, but the save on disk still says 50. The
    // total must therefore be back at 120 after this start: not 140, which would count lost coins,
    // and not 100, which would take them off twice.
    EXPECT_EQ(GameManager::Coin, 50);
    EXPECT_EQ(engine->System<PreferenceStore>().prefs().GetInt("TotalCoinsCollected"), 120);
}

// ---- save hooks

TEST_F(GameManagerTest, EverySaveHookRewritesTheWholeRecord) {
    Boot();
    // The rows run one after another on the same game, outside a frame, so each hook has to write
    // before it returns. Changes add up from row to row.
    const struct {
        const char* name;
        std::function<void()> hook;
        std::function<bool(const SaveData&)> changed;
    } hooks[] = {
        {"car", [&] { gm->SaveData(7); }, [](const SaveData& d) { return d.car == 7; }},
        {"name", [&] { gm->SaveData(std::string("Marta")); }, [](const SaveData& d) { return d.playerName == "Marta"; }},
        {"level and sport", [&] { gm->SaveData(12, GameMode::Bowling); },
         [](const SaveData& d) { return d.level == 12 && d.gameMode == GameMode::Bowling; }},
        {"sport progress", [&] { gm->SaveData(2, 4, true); },
         [](const SaveData& d) { return d.curLvlProgress == 4 && (*d.progress)[2]; }},
        {"unlock", [&] { gm->SaveOpenCar(20); }, [](const SaveData& d) { return (*d.unlockCars)[20]; }},
        {"coin", [&] { GameManager::Coin = 77; gm->SaveCoin(); }, [](const SaveData& d) { return d.coin == 77; }},
        {"games played", [&] { gm->StartGame(); }, [](const SaveData& d) { return d.gamesPlayed == 1; }},
    };
    for (const auto& h : hooks) {
        SCOPED_TRACE(h.name);
        const ino_t before = SaveInode();
        h.hook();
        EXPECT_NE(SaveInode(), before);
        const auto disk = OnDisk();
        ASSERT_TRUE(disk);
        // Comparing the whole record shows that a hook saves everything, so that the car from the
        // first row is still in the file after the last.
        EXPECT_EQ(*disk, gm->GetSaveData());
        EXPECT_TRUE(h.changed(*disk));
    }
    // A copy handed out earlier shares the two lists with the record.
    const SaveData copy = gm->GetSaveData();
    gm->SaveOpenCar(3);
    EXPECT_TRUE((*copy.unlockCars)[3]);
    // Indices outside the lists are refused with a log line and write nothing.
    const ino_t before = SaveInode();
    // 35 is the first index past a list of 35 and -1 the one just before it, so both edges are
    // tried. The refused sport comes last because the log check below reads the last line.
    gm->SaveOpenCar(35);
    gm->SaveOpenCar(-1);
    gm->SaveData(5, 1, true);
    EXPECT_EQ(SaveInode(), before);
    EXPECT_NE(Log::LastLine().find("sport 5"), std::string::npos);
}

// Inside a frame the hooks wait for its end and share one write of the whole record; a PlusCoin
// writes at once (its note in the preferences must not outlive an unsaved balance), taking along
// what was waiting.
TEST_F(GameManagerTest, TheSaveHooksOfOneFrameWriteTheRecordOnceAtItsEnd) {
    // The two slots let the test swap in different work for each frame while one component stays
    // in the scene. An empty slot does nothing.
    struct Hooks : Component {
        std::function<void()> update, late;
        void Update() override { if (update) update(); }
        void LateUpdate() override { if (late) late(); }
    };
    Boot();
    auto& hooks = engine->scene().CreateObject("Hooks").AddComponent<Hooks>();
    engine->Frame(0.02);
    ino_t before = SaveInode();
    ino_t duringFrame = 0;
    hooks.update = [&] {
        gm->SaveData(7);
        gm->SaveData(std::string("Marta"));
        gm->SaveOpenCar(20);
    };
    // LateUpdate comes after Update in the same frame, so this sees the file when the three hooks
    // have been called but the frame has not ended.
    hooks.late = [&] { duringFrame = SaveInode(); };
    engine->Frame(0.02);
    EXPECT_EQ(duringFrame, before) << "written during the frame";
    EXPECT_NE(SaveInode(), before) << "not written by the end of the frame";
    auto disk = OnDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ(*disk, gm->GetSaveData());
    EXPECT_EQ(disk->car, 7);
    EXPECT_EQ(disk->playerName, "Marta");
    EXPECT_TRUE((*disk->unlockCars)[20]);

    before = SaveInode();
    std::optional<SaveData> afterCoin;
    hooks.update = [&] {
        gm->SaveData(12, GameMode::Bowling);
        gm->PlusCoin(5);
        // Read inside Update, right after PlusCoin, so level 12 can be on disk only if the coin
        // write took the waiting level change with it.
        afterCoin = OnDisk();
    };
    hooks.late = nullptr;
    engine->Frame(0.02);
    ASSERT_TRUE(afterCoin);
    EXPECT_EQ(afterCoin->level, 12);
    EXPECT_EQ(afterCoin->coin, GameManager::Coin);
    EXPECT_FALSE(engine->System<PreferenceStore>().prefs().HasKey("PendingCoinBalance"));
    // Nothing changed in a frame without hooks: no write.
    hooks.update = nullptr;
    before = SaveInode();
    engine->Frame(0.02);
    EXPECT_EQ(SaveInode(), before);
}

// ---- the match

TEST_F(GameManagerTest, StartGameDrivesAloneOnLevelOneAndInTheBonusLevel) {
    const struct {
        // The player drives without opponents when the level is below 2 or the zone is a bonus
        // level, even at level 9. Otherwise the player starts from a lane and the opponents' cars
        // start after.
        const char* name;
        int level;
        bool bonus;
        bool opponents;
    } cases[] = {
        {"level 1", 1, false, false},
        {"level 0 from another build", 0, false, false},
        {"level 2", 2, false, true},
        {"bonus level", 9, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        // A new save for each row puts gamesPlayed back to 0, which is why the check at the end
        // expects 1 every time.
        WriteSave(Saved(c.level));
        Boot();
        zone->bonus = c.bonus;
        calls = {};
        gm->StartGame();
        EXPECT_TRUE(GameManager::MatchPlaying);
        // Read after StartGame, so this is the lane order in force once the match has begun. Entry
        // 0 is the player's lane, and the closing 0 marks a first throw.
        const std::string lane = "Start_ " + LaneText(gm->RandomPositions()[0]) + " 0";
        EXPECT_EQ(calls.Has(lane), c.opponents);
        EXPECT_EQ(calls.Has("Start_ 0"), !c.opponents);
        EXPECT_EQ(calls.Has("StartCar"), c.opponents);
        if (c.opponents) {
            EXPECT_TRUE(calls.Before(lane, "StartCar"));
        }
        EXPECT_EQ(OnDisk()->gamesPlayed, 1);
        engine.reset();
    }
}

TEST_F(GameManagerTest, ReportsAfterTheMatchIsDecidedAreIgnored) {
    WriteSave(Saved(5));
    Boot();
    gm->StartGame();
    gm->PlayerWin();
    EXPECT_FALSE(GameManager::MatchPlaying);
    gm->PlayerWin();
    gm->Lose();
    gm->EnemyWin(1);
    // Gives any routine started by the late reports a chance to run, so a second WinDelay would
    // show up in the count.
    engine->Frame(0.02);
    EXPECT_EQ(calls.Count("WinDelay"), 1);
    EXPECT_EQ(calls.Count("CalculateAndSaveNextZones"), 1);
    EXPECT_FALSE(calls.Has("ShowLose 1"));
    EXPECT_FALSE(calls.Has("ShowEnemyWon 1"));  // no opponent is named over the player's win

    calls = {};
    // StartGame alone opens the next match for reports; neither Retry nor NextLevel is needed in
    // between.
    gm->StartGame();
    gm->Lose();
    EXPECT_FALSE(GameManager::MatchPlaying);
    gm->Lose();
    gm->PlayerWin();
    engine->Frame(0.02);
    EXPECT_EQ(calls.Count("ShowLose 1"), 1);
    EXPECT_FALSE(calls.Has("WinDelay"));
    EXPECT_FALSE(calls.Has("CalculateAndSaveNextZones"));
}

TEST_F(GameManagerTest, BowlingGivesOneSecondThrowFromTheSameLane) {
    WriteSave(Saved(25));
    Boot();
    gm->NewRandomPositions();
    // Taken before the match so that the second throw can be compared with it. Lanes shuffled anew
    // by StartGame or by the first Lose would show up as a different number.
    const std::string lane = LaneText(gm->RandomPositions()[0]);
    gm->SetGameMode(GameMode::Bowling);
    EXPECT_EQ(GameManager::gameMode, GameMode::Bowling);
    EXPECT_TRUE(calls.Has("CheckSwimmingPool 2 0"));
    gm->StartGame();
    calls = {};
    gm->Lose();
    // The exact list proves that no lose panel appears on the first miss. The 1 in both entries
    // marks the second throw, and the match stays open until the next Lose.
    EXPECT_EQ(calls.list, (std::vector<std::string>{"Reset_ 1", "Start_ " + lane + " 1"}));
    EXPECT_TRUE(GameManager::MatchPlaying);
    gm->Lose();
    EXPECT_TRUE(calls.Has("ShowLose 1"));
    EXPECT_FALSE(GameManager::MatchPlaying);

    // The level placed again re-arms the second throw; an opponent's win takes it away.
    gm->Retry();
    gm->SetGameMode(GameMode::Bowling);
    gm->StartGame();
    calls = {};
    gm->EnemyWin(0);
    // The second throw is still unused here, yet there is no "Reset_ 1": an opponent's win ends
    // the match at once, with the panel shown before the winner's number.
    EXPECT_EQ(calls.list, (std::vector<std::string>{"ShowLose 1", "ShowEnemyWon 0"}));
    EXPECT_FALSE(GameManager::MatchPlaying);

    // Other sports lose at once.
    gm->SetGameMode(GameMode::Golf);
    gm->StartGame();
    calls = {};
    gm->Lose();
    EXPECT_EQ(calls.list, (std::vector<std::string>{"ShowLose 1"}));
}

TEST_F(GameManagerTest, LoseInTheBonusLevelEndsItWithoutALosePanel) {
    WriteSave(Saved(7));
    Boot();
    zone->bonus = true;
    gm->StartGame();
    calls = {};
    gm->Lose();
    EXPECT_EQ(calls.list, (std::vector<std::string>{"ResetBonus", "StopFixStackRigidbody"}));
    EXPECT_TRUE(ui->continueFromBonusButton->activeSelf());
    // Unlike an ordinary loss, this one leaves the match flag set; the player goes on through the
    // button shown above.
    EXPECT_TRUE(GameManager::MatchPlaying);
}

TEST_F(GameManagerTest, RetryAndNextLevelPlaceTheLevelAndUpdateTheLabel) {
    WriteSave(Saved(4));
    Boot();
    calls = {};
    gm->Retry();
    EXPECT_EQ(calls.list, (std::vector<std::string>{"Reset_ 0", "ReloadZoneAsync"}));
    calls = {};
    gm->NextLevel();
    // NextLevel places the next zone but leaves the saved level alone, so the label still reads 4.
    EXPECT_EQ(calls.list, (std::vector<std::string>{"Reset_ 0", "NextZoneAsync", "UpdateLevel: LEVEL 4"}));
    calls = {};
    zone->nextIsBonus = true;
    gm->NextLevel();
    EXPECT_EQ(calls.list, (std::vector<std::string>{"Reset_ 0", "NextZoneAsync", "UpdateBonus"}));
}

// ---- tutorial panels

TEST_F(GameManagerTest, TutorialPanelsFreezeTheGameUntilDismissed) {
    Boot();  // first run: level 1
    ASSERT_TRUE(gm->firstTraining);
    gm->ShowFirstTraining(true);
    EXPECT_EQ(engine->time().timeScale, 0.0f);
    EXPECT_TRUE(ui->trainingPanel1->activeSelf());
    // The 50 frames that follow still run, but with a time scale of 0 they must not move game time
    // at all.
    const double frozenAt = engine->time().timeDouble();
    Frames(1.0);
    EXPECT_EQ(engine->time().timeDouble(), frozenAt);
    calls = {};
    gm->ShowFirstTraining(false);
    EXPECT_EQ(calls.list, std::vector<std::string>{"NextGear"});  // the taught shift is made for the player
    EXPECT_EQ(engine->time().timeScale, 1.0f);
    EXPECT_FALSE(ui->trainingPanel1->activeSelf());
    EXPECT_FALSE(gm->firstTraining);

    // The second panel comes after half a second of game time.
    gm->ShowSecondTraining(true);
    // 0.4 seconds is short of the half second and the next 0.2 takes it to 0.6, so neither check
    // sits on the edge, where one frame more or less would decide.
    Frames(0.4);
    EXPECT_FALSE(ui->trainingPanel2->activeSelf());
    EXPECT_EQ(engine->time().timeScale, 1.0f);
    Frames(0.2);
    EXPECT_TRUE(ui->trainingPanel2->activeSelf());
    EXPECT_EQ(engine->time().timeScale, 0.0f);
    gm->ShowSecondTraining(false);
    EXPECT_EQ(engine->time().timeScale, 1.0f);
    EXPECT_FALSE(ui->trainingPanel2->activeSelf());
    EXPECT_FALSE(gm->secondTraining);
}

// ---- lanes and the shuffle

// Chi-square of the counts against equal shares.
double ChiSquare(const std::map<std::vector<int>, int>& counts, int orders, int runs) {
    const double expected = static_cast<double>(runs) / orders;
    double chi = 0;
    for (const auto& [order, n] : counts) chi += (n - expected) * (n - expected) / expected;
    // An order that did not occur has no map entry, so the loop skips it. Its share is (0 -
    // expected)² / expected, which is just expected. With 60000 runs over 6 orders expected is
    // 10000, and a count of 10100 adds 1.
    chi += (orders - static_cast<int>(counts.size())) * expected;  // orders never seen
    return chi;
}

TEST_F(GameManagerTest, ShuffleMakesEveryOrderEquallyLikely) {
    Boot();
    constexpr int kRuns = 60000;
    // The lanes, shuffled in place again and again: 6 orders, 5 degrees of freedom.
    std::map<std::vector<int>, int> lanes;
    for (int i = 0; i < kRuns; ++i) {
        gm->NewRandomPositions();
        const auto& p = gm->RandomPositions();
        ++lanes[{static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])}];
    }
    // Sorting each order seen must give back -4, 0, 4, which proves that shuffling in place loses
    // no lane and doubles none.
    for (const auto& [order, n] : lanes) {
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{-4, 0, 4}));
    }
    EXPECT_LT(ChiSquare(lanes, 6, kRuns), 20.52);  // p = 0.001

    // A fresh list of four each time: 24 orders, 23 degrees of freedom.
    std::map<std::vector<int>, int> fours;
    for (int i = 0; i < kRuns; ++i) {
        // Starting from the same order each time matters. A biased shuffle applied again and again
        // to its own result can still even out over many runs, while a fixed start exposes the
        // bias. Each of the 24 orders is expected 2500 times.
        std::vector<int> v{0, 1, 2, 3};
        gm->ShuffleArrays(v);
        ++fours[v];
    }
    EXPECT_LT(ChiSquare(fours, 24, kRuns), 49.73);  // p = 0.001

    std::vector<std::string> one{"only"};
    std::vector<std::string> none;
    // Lists with nothing to swap must come through unchanged. The empty one is the delicate case,
    // since size() - 1 on it wraps round to a huge index.
    gm->ShuffleArrays(one);
    gm->ShuffleArrays(none);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace gf
