// The bonus wheel on the real Box2D wheel joint, its sectors on real Bullet triggers, paying through
// the real game manager.
#include "flight/spin_rotator.h"
#include "flight/spin_trigger.h"
#include "platform/physics2d/collider2d.h"
#include "platform/physics2d/rigidbody2d.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/preference_store.h"
#include "target_rig.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

using testing::TargetRig;
using Step = SpinRotator::RotationElement;

// A wheel hanging on its joint 3 m up at z = 10, facing the track, with sectors on its face.
struct Wheel {
    Wheel(TargetRig& r, std::vector<Step> pattern) : rig(r) {
        GameObject& root = rig.scene().CreateObject("Rotator");
        root.transform().SetLocalPosition({0, 3, 10});
        GameObject& w = rig.scene().CreateObject("Wheel", &root.transform());
        w.AddComponent<CircleCollider2D>().radius = 2.5f;
        body = &w.AddComponent<Rigidbody2D>();
        body->SetMass(20.0f);
        joint = &root.AddComponent<WheelJoint2D>();
        joint->connectedBody = body;
        joint->suspension.frequency = 0.0f;
        rotator = &root.AddComponent<SpinRotator>();
        rotator->SetRotationPatern(std::move(pattern));
        wheel = &w;
    }
    // A sector whose centre sits at `at` on the wheel's face, with two pieces waiting to be shown.
    SpinTrigger& Sector(const glm::vec3& at, int reward) {
        GameObject& s = rig.scene().CreateObject("Sector", &wheel->transform());
        s.transform().SetLocalPosition(at);
        s.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1.2f, 2.0f, 1.0f)).SetIsTrigger(true);
        s.AddComponent<MeshRenderer>(MeshShape::Box, Colors::White);
        auto& t = s.AddComponent<SpinTrigger>();
        t.spinRotator = rotator;
        t.reward = reward;
        for (int i = 0; i < 2; ++i) {
            GameObject& piece = rig.scene().CreateObject("Piece", &s.transform());
            piece.SetActive(false);
            t.pieceParts.push_back(&piece);
        }
        return t;
    }
    TargetRig& rig;
    GameObject* wheel = nullptr;
    Rigidbody2D* body = nullptr;
    WheelJoint2D* joint = nullptr;
    SpinRotator* rotator = nullptr;
};

bool Broken(const SpinTrigger& t) {
    bool pieces = true;
    for (const auto& p : t.pieceParts) pieces = pieces && p->activeSelf();
    return t.IsHit() && !t.GetComponent<MeshRenderer>()->enabled() && pieces;
}

TEST(SpinWheelPattern, PlaysItsStepsInOrderOnRealTimeAndRepeats) {
    TargetRig rig("gf-spin-pattern");
    Wheel w(rig, {{90.0f, 0.5f}, {-180.0f, 0.3f}});
    const double t0 = rig.Now();
    struct Sample {
        double at;
        float speed;
    };
    // A step starts at the first physics step after the previous one's time ran out.
    for (const Sample& s : {Sample{0.4, 90.0f}, Sample{0.7, -180.0f}, Sample{1.0, 90.0f}, Sample{1.45, -180.0f},
                            Sample{1.75, 90.0f}}) {
        rig.RunUntil(t0 + s.at);
        EXPECT_EQ(w.joint->motor(), (JointMotor2D{s.speed, 10000.0f})) << "at " << s.at << " s";
        EXPECT_TRUE(w.joint->useMotor());
    }
    // The wheel really turns at the motor's speed.
    rig.RunUntil(t0 + 2.2);
    EXPECT_NEAR(w.joint->jointSpeed(), 90.0f, 1.0f);
    EXPECT_GT(std::abs(w.body->rotation()), 10.0f);
}

TEST(SpinWheelPattern, StepsRunOutInRealTimeWhileTheGameStandsStill) {
    TargetRig rig("gf-spin-timescale");
    Wheel w(rig, {{90.0f, 0.5f}, {-90.0f, 5.0f}});
    rig.Run(0.2);
    ASSERT_EQ(w.joint->motor().motorSpeed, 90.0f);
    const float angle = w.body->rotation();
    rig.engine->time().timeScale = 0.0f;  // a tutorial panel is shown
    rig.Run(1.0);
    EXPECT_FLOAT_EQ(w.body->rotation(), angle) << "physics stands still";
    rig.engine->time().timeScale = 1.0f;
    rig.Run(0.02);
    // The first step's half second ran out during the pause: the second step starts with the first physics step.
    EXPECT_EQ(w.joint->motor().motorSpeed, -90.0f);
}

TEST(SpinWheelPattern, AnEmptyPatternIsReportedAndTheWheelStandsStill) {
    TargetRig rig("gf-spin-empty");
    Wheel w(rig, {});
    rig.Run(0.5);
    EXPECT_NE(Log::LastLine().find("rotation pattern has no steps"), std::string::npos) << Log::LastLine();
    EXPECT_FALSE(w.joint->useMotor());
    EXPECT_NEAR(w.body->angularVelocity(), 0.0f, 1e-3f);
}

struct RewardCase {
    int reward;
    int coins;  // added to the balance
    const char* text;
    bool chest;
};

TEST(SpinWheelReward, CoinsFromOneUpAChestAtZeroOrLessAndTheWheelFreezes) {
    const RewardCase cases[] = {
        {50, 50, "REWARD\n+50 COINS", false},
        {1, 1, "REWARD\n+1 COINS", false},
        {0, 0, "REWARD\nCHEST", true},
        {-20, 0, "REWARD\nCHEST", true},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.reward);
        TargetRig rig("gf-spin-reward");
        Wheel w(rig, {{120.0f, 10.0f}});
        SpinTrigger& sector = w.Sector({1.5f, 0, 0}, c.reward);
        rig.Run(0.5);
        const int before = GameManager::Coin;
        sector.Hit();
        const double hitAt = rig.Now();
        EXPECT_TRUE(Broken(sector));
        EXPECT_TRUE(w.rotator->FirstHit());
        EXPECT_EQ(GameManager::Coin, before + c.coins);
        EXPECT_EQ(rig.engine->System<PreferenceStore>().prefs().GetInt("TotalCoinsCollected", 0), c.coins);
        EXPECT_EQ(rig.ui->rewardSpinTMP->text, c.text);
        EXPECT_FALSE(w.body->simulated());
        const float angle = w.body->rotation();
        rig.Run(3.0);
        EXPECT_FLOAT_EQ(w.body->rotation(), angle) << "the wheel stays frozen";
        if (c.chest) {
            EXPECT_EQ(rig.ui->Count("chest in 2.500000"), 1);
            ASSERT_EQ(rig.ui->chestAt.size(), 1u);
            EXPECT_NEAR(rig.ui->chestAt[0] - hitAt, 2.5, 0.03);
        } else {
            EXPECT_TRUE(rig.ui->chestAt.empty());
            EXPECT_EQ(rig.ui->Count("coin " + std::to_string(before + c.coins)), 1);
        }
        // A second hit of the same sector pays nothing more.
        sector.Hit();
        EXPECT_EQ(GameManager::Coin, before + c.coins);
    }
}

TEST(SpinWheelReward, AManThroughTwoSectorsBreaksBothAndIsPaidForTheFirstOnly) {
    TargetRig rig("gf-spin-two");
    Wheel w(rig, {{20.0f, 10.0f}});
    SpinTrigger& first = w.Sector({-0.8f, 0, 0}, 30);
    SpinTrigger& second = w.Sector({0.8f, 0, 0}, 0);
    rig.Run(0.1);
    // Things that are not a man fly through first and break nothing.
    auto fly = [&rig](GameObject& o) { o.GetComponent<Rigidbody>()->SetUseGravity(false); };
    fly(rig.Ball({-4, 3, 10}, {12, 0, 0}, "Untagged"));
    fly(rig.Ball({-4, 3, 10.2f}, {12, 0, 0}, "Car"));
    rig.Run(1.0);
    EXPECT_FALSE(first.IsHit());
    EXPECT_FALSE(second.IsHit());
    EXPECT_FALSE(w.rotator->FirstHit());
    EXPECT_TRUE(w.body->simulated());
    const int before = GameManager::Coin;
    fly(rig.Man(kPlayerHitter, {-4, 3, 10}, {12, 0, 0}));
    rig.Run(1.0);
    EXPECT_TRUE(Broken(first));
    EXPECT_TRUE(Broken(second));
    EXPECT_EQ(GameManager::Coin, before + 30);
    EXPECT_EQ(rig.ui->rewardSpinTMP->text, "REWARD\n+30 COINS");
    rig.Run(3.0);
    EXPECT_TRUE(rig.ui->chestAt.empty()) << "the chest sector came second";
}

} // namespace
} // namespace gf
