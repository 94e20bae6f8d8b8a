/*
 * Boots an engine on an optional save and builds just enough of a scene for the managers to run a
 * match from menu to result and on to the next level. The constructor starts the engine, builds
 * the objects and runs a few frames, so a test begins with the managers already going. The step
 * methods then call the screens' own click handlers or report a result straight to the game
 * manager, and run frames so that what follows can happen. Meanwhile the recorders log what the
 * bars are asked to do. The raw pointers refer to objects in the engine's scene and hold only
 * while that scene lives.
 */
#pragma once
// A small scene for driving the real game manager, zone manager and screens: World with its centre
// planes, the managers' object with plain level templates named "Soccer #3", "Bonus", and panels
// made of bare objects and labels. The progress bars are recording stand-ins.
#include "data_folder_rig.h"
#include "game/bonus_bar.h"
#include "game/game_manager.h"
#include "game/map_progress.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "game/world.h"
#include "game/zone_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf::testing {

// Build uses the same number to index levelPrefabs, so the order here decides which sport a level
// name stands for. `mode` must be 0 to 4, as nothing checks it.
inline const char* SportName(int mode) {
    static const char* names[] = {"Soccer", "BasketBall", "Bowling", "SwimmingPool", "Golf"};
    return names[mode];
}

// Calculate fills this by position, so the fields must keep the order of its arguments, with the
// engine time in seconds last.
struct ProgressCall {
    int progress, maxLvl;
    bool passed;
    int gameMode;
    double time;
};

// The overrides replace the base behaviour and do not call it. Both lists use engine time, so a
// test can compare when the bar was calculated with when it was shown.
class RecordingMapProgress : public MapProgress {
public:
    std::vector<ProgressCall> calculated;
    std::vector<double> shown;
    int hidden = 0;
    void Calculate(int progress, int maxLvl, bool passed, int gameMode) override {
        calculated.push_back({progress, maxLvl, passed, gameMode, engine().time().timeDouble()});
    }
    void Show() override { shown.push_back(engine().time().timeDouble()); }
    void Hide() override { ++hidden; }
};

class RecordingBonusBar : public BonusBar {
public:
    std::vector<int> slots;
    void UpdateBar(int curBonusCounter) override { slots.push_back(curBonusCounter); }
};

struct MatchFlowRig : EngineOnSave {
    GameManager* gm = nullptr;
    ZoneManager* zm = nullptr;
    UI* ui = nullptr;
    World* world = nullptr;
    GameObject* planes = nullptr;
    RecordingMapProgress* map = nullptr;
    RecordingBonusBar* bar = nullptr;

    // `saved` is written to the data folder first, as a game closed earlier would have left it.
    explicit MatchFlowRig(const std::string& name, std::optional<SaveData> saved = std::nullopt, uint32_t seed = 7) {
        // Start comes first because Build needs the engine it creates, and the managers made in
        // Build should find the save already in place.
        Start(name, saved, seed);
        Build();
        Run(0.3);
    }

    void Build() {
        Scene& scene = engine->scene();
        GameObject& worldObj = scene.CreateObject("World");
        planes = &scene.CreateObject("CenterPlanes", &worldObj.transform());
        world = &worldObj.AddComponent<World>();
        world->centerPlanes = planes;
        map = &scene.CreateObject("MapProgress").AddComponent<RecordingMapProgress>();
        bar = &scene.CreateObject("BonusBar").AddComponent<RecordingBonusBar>();

        // This builder runs inside Instantiate below and reads `map` and `bar` through `this`, so
        // both must be set before then.
        Template managers{"GameManager", [this](GameObject& root) {
            Scene& s = root.scene();
            auto& zone = root.AddComponent<ZoneManager>();
            for (int mode = 0; mode < kGameModeCount; ++mode)
                for (int k = 1; k <= 11; ++k) {
                    // For mode 0 and k = 3 this gives "Soccer #3" at index 2. The templates build
                    // nothing, so a placed level can be told only by its name.
                    const std::string levelName = std::string(SportName(mode)) + " #" + std::to_string(k);
                    zone.levelPrefabs[static_cast<size_t>(mode)].level.push_back(Template{levelName, [](GameObject&) {}, true});
                }
            zone.bonusPrefabs.push_back(Template{"Bonus", [](GameObject&) {}, true});
            zone.loadingPanel = &s.CreateObject("Loading", &root.transform());
            zone.mapProgress = map;
            zone.bonusBar = bar;
            auto& screens = root.AddComponent<UI>();
            auto panel = [&](const char* n) { return &s.CreateObject(n, &root.transform()); };
            screens.mainMenu = panel("MainMenu");
            screens.winPanel = panel("WinPanel");
            screens.losePanel = panel("LosePanel");
            screens.continueButton = panel("ContinueButton");
            screens.trainingPanel1 = panel("Training1");
            screens.trainingPanel2 = panel("Training2");
            screens.continueFromBonusButton = panel("ContinueFromBonus");
            // These start hidden, so a test that finds one shown knows that the flow opened it.
            // The main menu and the loading panel are left as created.
            for (Ref<GameObject>* hidden : {&screens.winPanel, &screens.losePanel, &screens.continueButton,
                                            &screens.trainingPanel1, &screens.trainingPanel2, &screens.continueFromBonusButton})
                (*hidden)->SetActive(false);
            screens.levelTMP = &panel("LevelLabel")->AddComponent<Text>();
            screens.coinTMP = &panel("CoinLabel")->AddComponent<Text>();
            GameObject* won = panel("EnemyWon");
            screens.enemyNameWon = &won->AddComponent<Text>();
            won->SetActive(false);
            screens.inputField = &panel("NameInput")->AddComponent<InputField>();
            // The zone manager holds this same recorder, so calls from either side land in one
            // list.
            screens.mapProgress = map;
            // Added last, so that the zone manager and the screens are already on the object, with
            // their fields filled, when the game manager looks for them.
            root.AddComponent<GameManager>();
        }, true};
        GameObject& root = scene.Instantiate(managers);
        gm = root.GetComponent<GameManager>();
        zm = root.GetComponent<ZoneManager>();
        ui = root.GetComponent<UI>();
    }

    // Counts engine time, not frames: 0.3 s takes nine frames of 1/30 s. The small tolerance keeps
    // rounding from adding a tenth, and the guard ends the loop if the clock stands still.
    void Run(double seconds) {
        const double end = engine->time().timeDouble() + seconds;
        int guard = 0;
        while (engine->time().timeDouble() < end - 1e-6 && ++guard < 100000) engine->Frame(1.0 / 30.0);
    }

    std::string Placed() const { return zm->lastZoneLoaded ? zm->lastZoneLoaded->name : std::string("(none)"); }
    std::string Label() const { return ui->levelTMP->text; }
    SaveData Saved() const { return gm->GetSaveData(); }
    // The last object of that name counts, and a missing one reads as not shown. Only its own flag
    // is looked at, so a hidden parent makes no difference.
    bool Shown(const char* name) {
        GameObject* obj = nullptr;
        engine->scene().ForEachObject([&](GameObject& o) { if (o.name == name) obj = &o; });
        return obj && obj->activeSelf();
    }

    // Reports the win directly, with no throw needed. The wait is far longer than in Lose, to
    // leave room for the timed steps after a win.
    void Win() {
        ui->OnClickPlay();
        gm->PlayerWin();
        Run(6.5);
    }
    void Continue() {
        ui->OnClickContinue();
        Run(0.3);
    }
    void Lose() {
        ui->OnClickPlay();
        gm->Lose();
        Run(0.5);
    }
    void Retry() {
        ui->OnClickRetry();
        Run(0.3);
    }
    void ContinueFromBonus() {
        ui->OnClickContinueFromBonus();
        Run(0.3);
    }
};

// Fields not given here, such as gamesPlayed, keep the defaults of SaveData.
inline SaveData Record(int level, int curLvlProgress, GameMode mode, std::vector<bool> progress) {
    SaveData d;
    d.level = level;
    d.curLvlProgress = curLvlProgress;
    d.gameMode = mode;
    *d.progress = progress;
    return d;
}

} // namespace gf::testing
