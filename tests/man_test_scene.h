/*
 * Runs each test against a live engine stepped by hand at a fixed rate. SetUp redirects storage,
 * creates the engine and its managers, starts a match and loads the templates; a test then makes
 * men with NewMan or StillMan and moves time on with Frames. The data folder, the quiet log and
 * MatchPlaying outlive the engine, so TearDown has to put them back for the next test.
 */
#pragma once
// A scene for the thrown man's tests: a real game manager with a recording screen stand-in, the
// player's man templates from assets/men.json, and a save folder of its own.
#include "content/man_templates.h"
#include "flight/man_controller.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/data_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf::man_test {

// Records what the game manager shows: a loss, a win sequence.
struct RecordingUI : UI {
    void UpdateLevel() override {}
    void UpdateBonus() override {}
    void UpdateCoin() override {}
    void ShowLose(bool value) override {
        // Only showing the screen counts; a call with false leaves the number alone.
        if (value) ++loses;
    }
    void ShowEnemyWon(int) override {}
    void LoadInputData(const std::string&) override {}
    Routine WinDelay() override {
        ++wins;
        // Makes this a coroutine that finishes without waiting.
        co_return;
    }
    int loses = 0;
    int wins = 0;
};

// A zone manager that only knows whether the bonus level is on.
struct BonusZone : ZoneManager {
    bool BonusLvl() const override { return bonus; }
    void FirstLoadProgress() override {}
    void ReloadZoneAsync() override {}
    void NextZoneAsync() override {}
    void CalculateAndSaveNextZones() override {}
    void ResetBonus() override { bonus = false; }
    bool bonus = false;
};

class ManScene : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The process id separates test programs running at once, and the clock ticks separate
        // tests within one program.
        dir_ = fs::temp_directory_path() / ("gf-man-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_);
        previousFolder_ = DataFolder::Path();
        // Set before the engine exists, so nothing the managers store can reach the previous
        // folder.
        DataFolder::Set(dir_.string());
        Log::SetQuiet(true);

        EngineConfig config;
        config.seed = 7;
        engine = std::make_unique<Engine>(config);
        Template managers{"GameManager", [this](GameObject& root) {
                              // The three pointers do not own their components, which go away with
                              // the engine.
                              ui = &root.AddComponent<RecordingUI>();
                              zone = &root.AddComponent<BonusZone>();
                              gm = &root.AddComponent<GameManager>();
                          }};
        engine->scene().Instantiate(managers);
        catapult = &engine->scene().CreateObject("CatapultPoint");
        catapult->transform().SetPosition({0.0f, 1.0f, 0.0f});
        engine->Frame(kStep);
        gm->StartGame();

        templates = LoadPlayerManTemplates();
        // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_GE(templates.size(), 3u);
    }
    void TearDown() override {
        // The engine goes first, while the temporary folder is still set and present; the folder
        // is removed last.
        engine.reset();
        GameManager::MatchPlaying = false;
        Log::SetQuiet(false);
        DataFolder::Set(previousFolder_);
        std::filesystem::remove_all(dir_);
    }

    PhysicsWorld& physics() { return engine->System<PhysicsWorld>(); }
    ManController& NewMan(size_t look = 0) {
        // An index beyond the loaded looks throws from at() instead of reading past the end.
        GameObject& root = engine->scene().Instantiate(templates.at(look));
        ManController* man = root.GetComponent<ManController>();
        EXPECT_NE(man, nullptr);
        return *man;
    }
    // A man launched with no impulse: he stays where he is in a world without gravity.
    ManController& StillMan() {
        // This changes the whole world, so men made later in the same test have no gravity either.
        physics().SetGravity(glm::vec3(0.0f));
        ManController& man = NewMan();
        // Both points are the same, and LaunchImpulse gives zero for coinciding points whatever
        // the angle.
        man.Start_(catapult->transform().position(), catapult->transform(), 30.0f);
        return man;
    }
    static void SetAllVelocities(ManController& man, const glm::vec3& v) {
        // Giving all bodies one velocity leaves no relative motion for the joints to resist.
        for (Rigidbody* b : man.Bodies()) b->SetVelocity(v);
    }
    void Frames(double seconds) {
        // Rounding keeps a quotient just below a whole number from losing a frame. A span under
        // half a step, such as 0.009, runs none.
        for (long i = std::lround(seconds / kStep); i > 0; --i) engine->Frame(kStep);
    }

    static constexpr double kStep = 0.02;
    std::unique_ptr<Engine> engine;
    RecordingUI* ui = nullptr;
    BonusZone* zone = nullptr;
    GameManager* gm = nullptr;
    GameObject* catapult = nullptr;
    std::vector<Template> templates;

private:
    std::filesystem::path dir_;
    std::string previousFolder_;
};

}  // namespace gf::man_test
