#pragma once
// The whole game scene (real levels, cars, men, Bullet) booted from a save at a chosen level, for
// the opponents' tests: the enemy controller, its cars, men and labels as the game builds them.
#include "content/game_scene.h"
#include "content/man_templates.h"
#include "data_folder_rig.h"
#include "driving/car_controller.h"
#include "driving/enemy_car.h"
#include "driving/player_controller.h"
#include "flight/enemy_man.h"
#include "game/game_manager.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "opponents/enemy_controller.h"
#include "opponents/enemy_target.h"
#include "opponents/follow_name.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf::opponents_test {

struct ThrowCall {
    glm::vec3 end, start;
    float angle;
};

// An opponent's man that remembers how he was thrown, then flies as any other.
class RecordingEnemyMan : public EnemyMan {
public:
    std::vector<ThrowCall> throws;
    void Throw(const glm::vec3& end, const glm::vec3& startPoint, float angle) override {
        throws.push_back({end, startPoint, angle});
        EnemyMan::Throw(end, startPoint, angle);
    }
};

class OpponentScene : public ::testing::Test, protected testing::EngineOnSave {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void TearDown() override {
        Stop();
        GameManager::MatchPlaying = false;
        Log::SetQuiet(false);
    }

    // Boots the game on a save at `level` of `mode` and waits until the level is placed.
    void Boot(int level, GameMode mode = GameMode::Soccer, uint32_t seed = 11, int lvlProgress = 2) {
        SaveData saved;
        saved.level = level;
        saved.gameMode = mode;
        saved.curLvlProgress = lvlProgress;
        saved.gamesPlayed = 3;
        ASSERT_TRUE(Start("gf-opponents-" + std::to_string(seed) + "-" + std::to_string(level), saved, seed));
        BuildGameScene(*engine);
        Run(1.0);
        gm = GameManager::Instance;
        ec = EnemyController::Instance;
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(ec, nullptr);
        ui = gm->GetUI();
        ASSERT_NE(EnemyTarget::Instance.get(), nullptr) << "no level placed";
    }

    void Run(double seconds, const std::function<void()>& eachFrame = {}) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) {
            engine->Frame(kFrame);
            if (eachFrame) eachFrame();
        }
    }
    // Frames until `done` holds or `limit` seconds have passed; the seconds it took.
    double RunUntil(const std::function<bool()>& done, double limit) {
        const double t0 = engine->time().timeDouble();
        while (!done() && engine->time().timeDouble() - t0 < limit) engine->Frame(kFrame);
        return engine->time().timeDouble() - t0;
    }
    double Now() const { return engine->time().timeDouble(); }

    // The opponents' men from now on remember their throws; new opponents are drawn at once.
    void UseRecordingMen() {
        auto men = LoadMenData(DefaultMenDataPath());
        ASSERT_TRUE(men.has_value());
        ec->enemyManPrefabs = MakeManTemplates(*men, [](GameObject& root) -> RagdollMan& {
            return root.AddComponent<RecordingEnemyMan>();
        });
        ec->CreateNewEnemy();
        engine->Frame(kFrame);
    }
    // A match of the opponents alone: the player's car stays parked, and every throw goes off to the
    // side of the track at the barrier, far from the goal, so nobody wins and the match runs on.
    void OpponentsOnly() {
        EnemyTarget& target = *EnemyTarget::Instance;
        target.transform().SetPosition(kAsideAim);
        target.angle = 30.0f;
        for (glm::vec3& aim : ec->targetPos) aim = kAsideAim;
        GameManager::MatchPlaying = true;
        ec->StartCar();
    }
    static constexpr glm::vec3 kAsideAim{22.0f, 0.0f, 100.0f};

    RecordingEnemyMan* Man(int n) const { return dynamic_cast<RecordingEnemyMan*>(ec->enemyMans[static_cast<size_t>(n)].get()); }
    EnemyCar* Car(int n) const { return ec->enemyCars[static_cast<size_t>(n)].get(); }
    FollowName* Label(int n) const { return ec->botNames[static_cast<size_t>(n)].get(); }
    bool LoseShown() const { return ui && ui->losePanel && ui->losePanel->activeSelf(); }

    GameManager* gm = nullptr;
    EnemyController* ec = nullptr;
    UI* ui = nullptr;
};

} // namespace gf::opponents_test
