#pragma once
// The real game scene, booted on a save, with taps and drags on overlay nodes as a finger gives them:
// for the sport map, the progress bars and the practice range.
#include "content/game_scene.h"
#include "data_folder_rig.h"
#include "overlay_finger.h"
#include "game/game_manager.h"
#include "game/map_panel.h"
#include "game/practice_range.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf::testing {

class MapScene : public ::testing::Test, protected EngineOnSave {
protected:
    static constexpr double kFrame = 1.0 / 30.0;

    // `progress`: the finished sports; the save holds `level`, the position and the sport.
    void Boot(std::vector<bool> progress = {false, false, false, false, false}, int level = 1, int position = 1,
              GameMode saved = GameMode::Soccer, uint32_t seed = 3) {
        SaveData d;
        d.level = level;
        d.curLvlProgress = position;
        d.gameMode = saved;
        *d.progress = progress;
        d.gamesPlayed = 7;
        ASSERT_TRUE(Start("gf-map", d, seed));
        BuildGameScene(*engine);
        Run(0.5);
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        gm->firstTraining = gm->secondTraining = false;
        ui = gm->GetUI();
        zone = gm->GetComponent<ZoneManager>();
        range = gm->GetComponent<PracticeRange>();
        map = Find("MapPanel") ? Find("MapPanel")->GetComponent<MapPanel>() : nullptr;
        ASSERT_TRUE(ui && zone && range && map);
    }
    void TearDown() override {
        Stop();
        GameManager::MatchPlaying = false;
    }

    void Run(double seconds) {
        for (long n = std::lround(seconds / kFrame); n > 0; --n) engine->Frame(kFrame);
    }
    // Runs frames until `done` holds or `limit` seconds pass; true when it held.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        for (long n = std::lround(limit / kFrame); n > 0; --n) {
            if (done()) return true;
            engine->Frame(kFrame);
        }
        return done();
    }
    GameObject* Find(const std::string& name) { return FindLastNamed(*engine, name); }
    bool Shown(const std::string& name) { return ShownNamed(*engine, name); }
    glm::vec2 Pixels(const std::string& name) {
        GameObject* o = Find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        return NodeCentre(*o->GetComponent<RectTransform>());
    }
    // A finger press and release on the middle of a node.
    void Tap(const std::string& name) { TapAt(*engine, Pixels(name), kFrame); }
    // A finger put down at `from` and moved by `by` pixels over a few frames, then lifted.
    void Drag(glm::vec2 from, glm::vec2 by, int frames = 6) {
        engine->pointer().Press(from);
        engine->Frame(kFrame);
        for (int i = 1; i <= frames; ++i) {
            engine->pointer().Move(from + by * (static_cast<float>(i) / static_cast<float>(frames)));
            engine->Frame(kFrame);
        }
        engine->pointer().Release(from + by);
        engine->Frame(kFrame);
    }
    // A finger held on the middle of the screen for `seconds`, then lifted.
    void HoldAndRelease(double seconds, const std::function<void()>& whileHeld = {}) {
        const glm::vec2 middle{270.0f, 560.0f};
        engine->pointer().Press(middle);
        for (long n = std::lround(seconds / kFrame); n > 0; --n) {
            engine->Frame(kFrame);
            if (whileHeld) whileHeld();
        }
        engine->pointer().Release(middle);
        engine->Frame(kFrame);
    }
    std::string Placed() const { return zone->lastZoneLoaded ? zone->lastZoneLoaded->name : std::string("(none)"); }
    void OpenMap() {
        Tap("MapButton");
        ASSERT_TRUE(Shown("MapPanel"));
    }

    GameManager* gm = nullptr;
    UI* ui = nullptr;
    ZoneManager* zone = nullptr;
    PracticeRange* range = nullptr;
    MapPanel* map = nullptr;
};

} // namespace gf::testing
