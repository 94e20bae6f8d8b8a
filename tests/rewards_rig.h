#pragma once
// The shop, the chest and the achievements with the real game manager and the screens built from
// assets/screens.json, saving into a data folder of their own. Boot() starts the game on whatever
// that folder holds, so a test can write a save and preferences first, and boot again to restart.
// The whole game scene, or only the managers and the screens (no level, no cars) where a test
// boots many times.
#include "content/game_scene.h"
#include "content/screens_content.h"
#include "data_folder_rig.h"
#include "overlay_finger.h"
#include "game/game_manager.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preference_store.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "rewards/achievements.h"
#include "rewards/chest.h"
#include "rewards/shop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace gf::testing {

struct RewardsRig {
    enum class Scene { Game, ScreensOnly };

    TempDataFolder folder;  // declared first: it goes after the engine
    Scene kind;
    std::optional<Engine> engine;
    GameManager* gm = nullptr;
    UI* ui = nullptr;
    Shop* shop = nullptr;
    Chest* chest = nullptr;
    Achievements* achievements = nullptr;

    explicit RewardsRig(const std::string& name, Scene scene = Scene::Game) : folder(name), kind(scene) {
        Log::SetQuiet(true);
    }
    ~RewardsRig() {
        engine.reset();
        Log::SetQuiet(false);
    }

    // Files the next boot starts from.
    void WriteSave(const SaveData& data) const { ASSERT_TRUE(SaveManager::SaveGameData(data)); }
    Preferences PrefsOnDisk() const { return Preferences(DataFolder::File("prefs.json")); }

    void Boot(uint32_t seed = 11, bool neverDrawn = false) {
        engine.reset();
        EngineConfig config;
        config.seed = seed;
        config.headless = true;
        config.neverDrawn = neverDrawn;
        engine.emplace(config);
        if (kind == Scene::Game) {
            BuildGameScene(*engine);
        } else {
            Template managers{"GameManager", [](GameObject& root) {
                                  BuildScreens(root.AddComponent<UI>(), ScreensAssetPath());
                                  root.AddComponent<GameManager>();
                              }, true};
            engine->scene().Instantiate(managers);
        }
        Run(0.3);
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        ui = gm->GetUI();
        ASSERT_NE(ui, nullptr);
        shop = ui->shop.get();
        chest = ui->chest.get();
        ASSERT_TRUE(shop && chest);
        achievements = shop->achievements.get();
        ASSERT_NE(achievements, nullptr);
    }

    Preferences& Prefs() { return engine->System<PreferenceStore>().prefs(); }

    void Frame() { engine->Frame(1.0 / 30.0); }
    void Run(double seconds) {
        // Bounded by frames too: game time stands still while a tutorial panel is up.
        const double end = engine->time().timeDouble() + seconds;
        for (int frames = static_cast<int>(seconds * 30.0) + 3; frames > 0 && engine->time().timeDouble() < end - 1e-6; --frames)
            Frame();
    }
    GameObject* Find(const std::string& name) { return FindLastNamed(*engine, name); }
    bool Shown(const std::string& name) { return ShownNamed(*engine, name); }
    // A finger press and release on the middle of a node, as the window would report it.
    void Tap(const std::string& name) {
        GameObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        TapAt(*engine, NodeCentre(*o->GetComponent<RectTransform>()), 1.0 / 30.0);
    }
    const std::string& TextOf(const std::string& name) { return Find(name)->GetComponent<Text>()->text; }

    void OpenShop() {
        Tap("ShopButton");
        ASSERT_TRUE(Shown("ShopPanel"));
    }
    void ToPage(int page) {
        while (shop->page < page) Tap("ShopRight");
        while (shop->page > page) Tap("ShopLeft");
    }
    int UnlockedCount() const {
        int n = 0;
        for (bool open : gm->UnlockedCars()) n += open;
        return n;
    }
    static SaveData OnDisk() { return SaveManager::LoadGameData(); }
};

} // namespace gf::testing
