// Bowling pins and their checker on the real Bullet world, reporting to the real game manager.
#include "flight/pin.h"
#include "flight/pins_trigger.h"
#include "target_rig.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace gf {
namespace {

using testing::TargetRig;

// A pin standing on its base at `at`: 0.8 tall, its weight low.
Pin& MakePin(TargetRig& rig, Transform& parent, const glm::vec3& at) {
    GameObject& o = rig.scene().CreateObject("Pin", &parent);
    o.transform().SetLocalPosition(at);
    o.AddComponent<CylinderCollider>(glm::vec3(0, 0.4f, 0), 0.12f, 0.8f);
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetMass(1.5f);
    return o.AddComponent<Pin>();
}

// A bowling level: the floor and a checker over the given pins, placed at time 0 of the rig.
struct Lane {
    explicit Lane(TargetRig& r) : rig(r) {
        rig.Floor();
        level = &rig.scene().CreateObject("Level");
    }
    Pin& Add(const glm::vec3& at) {
        Pin& p = MakePin(rig, level->transform(), at);
        all.push_back(&p);
        return p;
    }
    PinsTrigger& Checker(const std::vector<Pin*>& order) {
        checker = &level->AddComponent<PinsTrigger>();
        for (Pin* p : order) checker->pins.push_back(p);
        placedAt = rig.Now();
        return *checker;
    }
    TargetRig& rig;
    GameObject* level = nullptr;
    PinsTrigger* checker = nullptr;
    std::vector<Pin*> all;
    double placedAt = 0.0;
};

// ---- the fall test

struct TiltCase {
    const char* what;
    glm::quat local;
    bool fallen;
};

glm::quat AboutX(float qx) { return glm::quat(std::sqrt(1.0f - qx * qx), qx, 0.0f, 0.0f); }

TEST(PinFall, OnlyATiltPastTheThresholdAboutXOrZCounts) {
    // Normalising must leave the component exactly at the threshold for the boundary case to mean anything.
    ASSERT_EQ(glm::normalize(AboutX(0.1f)).x, 0.1f);
    const TiltCase cases[] = {
        {"upright", glm::quat(1, 0, 0, 0), false},
        {"spun half a turn about y", glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)), false},
        {"q.x exactly 0.1", AboutX(0.1f), false},
        {"q.x just past 0.1", AboutX(std::nextafter(0.1f, 1.0f)), true},
        {"q.x past -0.1", AboutX(-0.1001f), true},
        {"12 degrees about z", glm::angleAxis(glm::radians(12.0f), glm::vec3(0, 0, 1)), true},
        {"11 degrees about z", glm::angleAxis(glm::radians(11.0f), glm::vec3(0, 0, 1)), false},
        {"lying on its side", glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)), true},
        {"not normalised, 8 degrees about x", 3.0f * glm::angleAxis(glm::radians(8.0f), glm::vec3(1, 0, 0)), false},
        {"not normalised, 30 degrees about x", 0.2f * glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)), true},
    };
    Engine e;
    for (const TiltCase& c : cases) {
        auto& pin = e.scene().CreateObject("Pin").AddComponent<Pin>();
        pin.transform().SetLocalRotation(c.local);
        pin.CheckPinFall();
        EXPECT_EQ(pin.IsHit(), c.fallen) << c.what;
    }
}

TEST(PinFall, UprightIsMeasuredInTheParentsFrameAndAFallSticks) {
    Engine e;
    GameObject& tilted = e.scene().CreateObject("TiltedLevel");
    tilted.transform().SetLocalEulerAngles({40, 0, 25});
    auto& pin = e.scene().CreateObject("Pin", &tilted.transform()).AddComponent<Pin>();
    pin.CheckPinFall();
    EXPECT_FALSE(pin.IsHit()) << "a pin upright in its tilted level stands";
    pin.transform().SetLocalRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 0, 1)));
    pin.CheckPinFall();
    ASSERT_TRUE(pin.IsHit());
    pin.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    pin.CheckPinFall();
    EXPECT_TRUE(pin.IsHit()) << "standing up again does not undo a fall";
}

// ---- touches

TEST(PinTouch, TheLastManToTouchAStandingPinIsRememberedAndOthersLeaveItAlone) {
    TargetRig rig("gf-pin-touch");
    Lane lane(rig);
    Pin& touched = lane.Add({0, 0, 0});
    Pin& byBall = lane.Add({6, 0, 0});
    Pin& byStray = lane.Add({-6, 0, 0});
    // The player's man nudges the pin, then opponent 0's man does, from the side; it stays up.
    GameObject& player = rig.Man(kPlayerHitter, {0, 0.3f, -1}, {0, 0, 1}, 0.2f);
    rig.Run(1.0);
    EXPECT_EQ(touched.whoHitMe, kPlayerHitter);
    rig.scene().Destroy(player);
    rig.Man(1, {1, 0.3f, 0}, {-1, 0, 0}, 0.2f);
    rig.Run(1.0);
    touched.CheckPinFall();
    EXPECT_FALSE(touched.IsHit());
    EXPECT_EQ(touched.whoHitMe, 1);
    // A ball that is not a man, and a "Man" collider that belongs to no man (a loose part), knock theirs over.
    rig.Ball({6, 0.3f, -3}, {0, 0, 6}, "Untagged");
    rig.Ball({-6, 0.3f, -3}, {0, 0, 6}, "Man");
    // Opponent 1's man knocks the touched pin over; a check finds it fallen, carrying his code.
    rig.Man(2, {0, 0.3f, -3}, {0, 0, 6});
    rig.Run(1.5);
    for (Pin* p : lane.all) {
        p->CheckPinFall();
        EXPECT_TRUE(p->IsHit()) << "every pin was knocked down";
    }
    EXPECT_EQ(touched.whoHitMe, 2);
    EXPECT_EQ(byBall.whoHitMe, 0);
    EXPECT_EQ(byStray.whoHitMe, 0);
    // Once fallen, a man's touch changes nothing.
    const glm::vec3 lying = touched.transform().TransformPoint({0, 0.4f, 0});
    rig.Man(kPlayerHitter, {lying.x, 2.0f, lying.z}, {0, -3, 0});
    rig.Run(1.0);
    EXPECT_EQ(touched.whoHitMe, 2);
}

// ---- the checker

TEST(PinsChecker, TheLastFallenPinThatAManTouchedDecidesNotTheListOrder) {
    TargetRig rig("gf-pins-last");
    Lane lane(rig);
    Pin& left = lane.Add({-3, 0, 0});
    Pin& right = lane.Add({3, 0, 0});
    // The right pin is listed first, yet it falls last.
    lane.Checker({&right, &left});
    rig.Man(1, {-3, 0.3f, -3}, {0, 0, 6});  // opponent 0 fells the left pin at once
    rig.RunUntil(6.0);
    EXPECT_TRUE(left.IsHit());
    EXPECT_FALSE(right.IsHit());
    EXPECT_TRUE(rig.ui->shown.empty()) << "a pin still stands";
    rig.Man(kPlayerHitter, {3, 0.3f, -3}, {0, 0, 6});
    rig.RunUntil(9.0);
    EXPECT_EQ(rig.ui->shown, std::vector<std::string>{"win"});
}

TEST(PinsChecker, APinKnockedByAnotherPinDefersToThePinFoundBeforeIt) {
    TargetRig rig("gf-pins-chain");
    Lane lane(rig);
    // Opponent 1's man topples the front pin into the one behind it.
    Pin& front = lane.Add({0, 0, 0});
    Pin& back = lane.Add({0, 0, 0.55f});
    PinsTrigger& checker = lane.Checker({&front, &back});
    GameObject& man = rig.Man(2, {0, 0.3f, -3}, {0, 0, 4});
    // The man is taken away as soon as he has touched the front pin, so only that pin falls into the other.
    while (front.whoHitMe == 0 && rig.Now() < 2.0) rig.Run(0.02);
    ASSERT_EQ(front.whoHitMe, 2);
    rig.scene().Destroy(man);
    // Both are down long before the first check, which comes at 5 s and finds them in one go.
    rig.RunUntil(lane.placedAt + PinsTrigger::kFirstCheck - 0.04);
    EXPECT_FALSE(front.IsHit());
    EXPECT_FALSE(back.IsHit());
    EXPECT_TRUE(rig.ui->shown.empty());
    rig.Run(0.1);
    ASSERT_TRUE(front.IsHit());
    ASSERT_TRUE(back.IsHit());
    EXPECT_EQ(front.whoHitMe, 2);
    EXPECT_EQ(back.whoHitMe, 0);
    EXPECT_EQ(rig.ui->shown, (std::vector<std::string>{"lose", "enemy won 1"}));
    EXPECT_FALSE(GameManager::MatchPlaying);

    // One announcement per checker: not on later timer ticks, not on a stray call, even with a match on again.
    GameManager::MatchPlaying = true;
    EXPECT_FALSE(checker.IsInvoking("CheckPins"));
    checker.CheckPins();
    rig.Man(9, {0, 0.3f, -3}, {0, 0, 8});
    rig.Run(3.0);
    EXPECT_EQ(rig.ui->Count("enemy won 1"), 1);
    EXPECT_EQ(rig.ui->Count("win"), 0);
}

TEST(PinsChecker, PinsThatNoManTouchedGiveThePlayerTheWin) {
    TargetRig rig("gf-pins-noman");
    Lane lane(rig);
    Pin& a = lane.Add({0, 0, 0});
    Pin& b = lane.Add({2, 0, 0});
    lane.Checker({&a, &b});
    rig.Ball({0, 0.3f, -3}, {0, 0, 6}, "Untagged");
    rig.Ball({2, 0.3f, -3}, {0, 0, 6}, "Car");
    rig.RunUntil(5.5);
    EXPECT_EQ(rig.ui->shown, std::vector<std::string>{"win"});
}

TEST(PinsChecker, WithNoPinsListedTheFirstCheckAnnouncesThePlayer) {
    TargetRig rig("gf-pins-empty");
    GameObject& level = rig.scene().CreateObject("Level");
    level.AddComponent<PinsTrigger>();
    rig.RunUntil(4.9);
    EXPECT_TRUE(rig.ui->shown.empty());
    rig.RunUntil(5.1);
    EXPECT_EQ(rig.ui->shown, std::vector<std::string>{"win"});
}

TEST(PinsChecker, APinWhoseObjectIsGoneIsNoLongerWaitedFor) {
    TargetRig rig("gf-pins-gone");
    Lane lane(rig);
    Pin& a = lane.Add({0, 0, 0});
    Pin& b = lane.Add({3, 0, 0});
    lane.Checker({&a, &b});
    rig.scene().Destroy(b.gameObject());
    rig.Man(kPlayerHitter, {0, 0.3f, -3}, {0, 0, 6});
    rig.RunUntil(5.5);
    EXPECT_EQ(rig.ui->shown, std::vector<std::string>{"win"});
    EXPECT_NE(Log::LastLine().find("no longer waited for"), std::string::npos) << Log::LastLine();
}

TEST(PinsChecker, TheCheckerStopsWithItsLevel) {
    TargetRig rig("gf-pins-destroyed");
    Lane lane(rig);
    Pin& a = lane.Add({0, 0, 0});
    lane.Checker({&a});
    rig.Man(9, {0, 0.3f, -3}, {0, 0, 6});
    rig.Run(1.0);
    rig.scene().Destroy(*lane.level);
    rig.RunUntil(7.0);
    EXPECT_TRUE(rig.ui->shown.empty());
}

} // namespace
} // namespace gf
