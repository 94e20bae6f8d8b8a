#pragma once
// A scene for the sport targets: the real game manager with a recording screen, saving into a
// temporary data folder, and thrown men that are plain balls with a hitter code.
#include "data_folder_rig.h"
#include "flight/iman.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/text.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf::testing {

// What the game manager asked the screens to show, in order.
struct RecordingUI : UI {
    std::vector<std::string> shown;
    std::vector<double> chestAt;  // game time at which a delayed chest opened

    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& s : shown) n += s == what;
        return n;
    }
    void UpdateLevel() override {}
    void UpdateBonus() override {}
    void UpdateCoin() override { shown.push_back("coin " + std::to_string(GameManager::Coin)); }
    void ShowLose(bool value) override { if (value) shown.push_back("lose"); }
    void ShowEnemyWon(int numberEnemy) override { shown.push_back("enemy won " + std::to_string(numberEnemy)); }
    void LoadInputData(const std::string&) override {}
    Routine WinDelay() override {
        shown.push_back("win");
        co_return;
    }
    Routine DelayChestPanel(float delay, bool fromShop) {
        shown.push_back(std::string("chest in ") + std::to_string(delay) + (fromShop ? " from shop" : ""));
        co_await WaitSeconds(delay);
        chestAt.push_back(engine().time().timeDouble());
    }
};

// A thrown man reduced to a ball tagged "Man" whose root answers with its hitter code.
struct BallMan : Component, IMan {
    explicit BallMan(int code) : hitter(code) {}
    int hitter;
    int wins = 0;
    void WhoWin() override { ++wins; }
    int WhoHit() override { return hitter; }
    void ManSkipping() override {}
};

struct TargetRig {
    TempDataFolder folder;  // declared first: it goes after the engine
    std::optional<Engine> engine;
    GameManager* gm = nullptr;
    RecordingUI* ui = nullptr;

    explicit TargetRig(const std::string& name) : folder(name) {
        Log::SetQuiet(true);
        EngineConfig config;
        config.seed = 5;
        engine.emplace(config);
        Template managers{"GameManager", [this](GameObject& root) {
                              ui = &root.AddComponent<RecordingUI>();
                              gm = &root.AddComponent<GameManager>();
                          }};
        engine->scene().Instantiate(managers);
        auto& label = engine->scene().CreateObject("RewardSpin").AddComponent<Text>();
        ui->rewardSpinTMP = &label;
        engine->Frame(0.02);
        GameManager::MatchPlaying = true;  // as after Play
        ui->shown.clear();
    }
    ~TargetRig() {
        engine.reset();
        Log::SetQuiet(false);
    }

    Scene& scene() { return engine->scene(); }
    double Now() const { return engine->time().timeDouble(); }
    void Run(double seconds) {
        for (long i = std::lround(seconds / 0.02); i > 0; --i) engine->Frame(0.02);
    }
    // Runs whole steps until game time reaches `t`.
    void RunUntil(double t) {
        while (Now() < t - 1e-9) engine->Frame(0.02);
    }

    GameObject& Floor() {
        GameObject& f = scene().CreateObject("Floor");
        f.transform().SetLocalPosition({0, -0.5f, 0});
        f.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(60, 1, 60));
        return f;
    }
    // A ball of `radius` resting on the floor at `at`, rolling off with `velocity`.
    GameObject& Ball(const glm::vec3& at, const glm::vec3& velocity, const std::string& tag, float radius = 0.3f,
                     float mass = 40.0f) {
        GameObject& b = scene().CreateObject("Ball");
        b.tag = tag;
        b.transform().SetLocalPosition(at);
        b.AddComponent<SphereCollider>(glm::vec3(0.0f), radius);
        auto& rb = b.AddComponent<Rigidbody>();
        rb.SetMass(mass);
        rb.SetVelocity(velocity);
        return b;
    }
    GameObject& Man(int code, const glm::vec3& at, const glm::vec3& velocity, float mass = 40.0f) {
        GameObject& b = Ball(at, velocity, "Man", 0.3f, mass);
        b.AddComponent<BallMan>(code);
        return b;
    }
};

} // namespace gf::testing
