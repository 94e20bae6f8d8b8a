// Goals, marks, goalkeepers and the scene triggers on the real physics world, with thrown stand-in men.
#include "content/camera_rig_content.h"
#include "driving/simple_camera_controller.h"
#include "flight/cam_end_trigger.h"
#include "flight/car_stopper.h"
#include "flight/change_layer.h"
#include "flight/goal_trigger.h"
#include "flight/goalkeeper.h"
#include "flight/iman.h"
#include "flight/mark_trigger.h"
#include "flight/water.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gf {
namespace {

// One step of the engine in these tests. Thrown bodies start at a set speed and the checks read
// what they meet after a whole number of steps: at speed 20 a body covers a third of a unit per
// step, so it lands inside a trigger one unit deep and cannot jump over it.
constexpr double kFrame = 1.0 / 60.0;

// A thrown man reduced to one box: what targets see of him is his tag, his root and his IMan.
struct StandInThrownMan : Component, IMan {
    std::string who;
    int hitter = kPlayerHitter;
    // Borrowed from the fixture, which owns the list; left null, a win is not recorded.
    std::vector<std::string>* log = nullptr;
    std::function<void()> onWin;
    int skips = 0;
    // The hook runs before the name is logged and inside the caller's own call, so a test can look
    // at the mark and goal exactly as they stand when the win is reported.
    void WhoWin() override {
        if (onWin) onWin();
        if (log) log->push_back(who);
    }
    int WhoHit() override { return hitter; }
    void ManSkipping() override { ++skips; }
};

// The test framework builds a new fixture for each test, so no bodies or recorded wins carry over
// from one to the next.
class Targets : public ::testing::Test {
protected:
    Targets() : engine(Config()) { Log::SetQuiet(true); }
    // Static because the constructor calls it to build the engine, before any member exists.
    static EngineConfig Config() {
        EngineConfig c;
        c.seed = 3;
        return c;
    }

    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole step: 0.7 s is 42 steps, and a quotient that
        // comes out a hair under 42 would otherwise be cut to 41.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine.Frame(kFrame);
    }

    GameObject& Body(const std::string& name, const glm::vec3& at, const glm::vec3& size, const std::string& tag) {
        GameObject& obj = engine.scene().CreateObject(name);
        obj.tag = tag;
        obj.transform().SetLocalPosition(at);
        obj.AddComponent<BoxCollider>(glm::vec3(0.0f), size);
        auto& body = obj.AddComponent<Rigidbody>();
        body.SetMass(10.0f);
        // There is no floor in these scenes; without gravity a body keeps its height and flies
        // straight at its target.
        body.SetUseGravity(false);
        return obj;
    }

    StandInThrownMan& Man(const std::string& who, const glm::vec3& at, const glm::vec3& velocity, int hitter = kPlayerHitter) {
        GameObject& obj = Body(who, at, {0.4f, 1.6f, 0.4f}, "Man");
        auto& man = obj.AddComponent<StandInThrownMan>();
        man.who = who;
        man.hitter = hitter;
        man.log = &wins;
        obj.GetComponent<Rigidbody>()->SetVelocity(velocity);
        return man;
    }

    // A goal at z with one mark per x position, each a 2 × 2 board of four kinematic pieces.
    GoalTrigger& Goal(float z, std::vector<float> markXs, bool allMarks = false) {
        // The moving child carries every mark, so a sweep shifts them together while the root
        // stays at z.
        Template t{"Goal", [&](GameObject& root) {
            root.transform().SetLocalPosition({0, 0, z});
            GameObject& moving = root.scene().CreateObject("Moving", &root.transform());
            moving.AddComponent<Rigidbody>().SetIsKinematic(true);
            auto& goal = root.AddComponent<GoalTrigger>();
            goal.allMarks = allMarks;
            for (float x : markXs) {
                GameObject& m = root.scene().CreateObject("Mark", &moving.transform());
                m.transform().SetLocalPosition({x, 2, 0});
                // The trigger reaches past the board on all sides. For a goal at z = 10 its front
                // is at 9.5 and that of the pieces at 9.9, so a man enters the trigger before he
                // can touch a piece.
                m.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2.6f, 2.6f, 1.0f)).SetIsTrigger(true);
                auto& mark = m.AddComponent<MarkTrigger>();
                // The link goes both ways: the mark needs its goal to pass on a hit, and the goal
                // needs its list of marks to break them all.
                mark.goalTrigger = &goal;
                for (int i = 0; i < 4; ++i) {
                    GameObject& piece = root.scene().CreateObject("Piece", &m.transform());
                    // The low bit of i picks the column and the high bit the row: 0 is bottom
                    // left, 1 bottom right, 2 top left, 3 top right.
                    piece.transform().SetLocalPosition({i % 2 ? 0.5f : -0.5f, i / 2 ? 0.5f : -0.5f, 0});
                    piece.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(0.9f, 0.9f, 0.2f));
                    piece.AddComponent<Rigidbody>().SetIsKinematic(true);
                    mark.parts.emplace_back(&piece);
                }
                goal.markTriggers.emplace_back(&mark);
            }
        }, true};
        return *engine.scene().Instantiate(t).GetComponent<GoalTrigger>();
    }

    // A mark counts as whole only if every piece is still kinematic and no hit is noted; one loose
    // piece is enough to fail it.
    static bool Whole(const MarkTrigger& mark) {
        for (const auto& part : mark.parts)
            if (!part->GetComponent<Rigidbody>()->isKinematic()) return false;
        return !mark.isHit();
    }

    Engine engine;
    std::vector<std::string> wins;
};

TEST_F(Targets, MarkReportsTheWinBeforeItBreaksAndStopsItsGoal) {
    GoalTrigger& goal = Goal(10, {0});
    goal.isMoving = true;  // sweeping on the spot, so the test can see the hit stop it
    // Equal end points keep the goal on the man's line while isMoving stays true.
    goal.startPoint = goal.endPoint = glm::vec3(0.0f);
    MarkTrigger& mark = *goal.markTriggers[0];
    // His front starts at z = 0.2 and the trigger at 9.5, so he arrives after about 0.47 s, well
    // within the one second run.
    StandInThrownMan& man = Man("player", {0, 2, 0}, {0, 0, 20});
    bool wholeAtWin = false, goalStillAtWin = false;
    // Stores the state at the moment of the report; the checks after the run then show that the
    // same values have flipped.
    man.onWin = [&] {
        wholeAtWin = Whole(mark);
        goalStillAtWin = !goal.isMark() && goal.isMoving;
    };
    Run(1.0);
    EXPECT_EQ(wins, (std::vector<std::string>{"player"}));
    EXPECT_TRUE(wholeAtWin);
    EXPECT_TRUE(goalStillAtWin);
    EXPECT_TRUE(mark.isHit());
    EXPECT_FALSE(mark.parts[0]->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(goal.isMark());
    EXPECT_TRUE(goal.isGoal());
    EXPECT_FALSE(goal.isMoving);
}

TEST_F(Targets, TwoMenTwoMarksEachReportsWithoutAllMarks) {
    GoalTrigger& goal = Goal(10, {-3, 3});
    // Two units ahead at speed 20 is a lead of 0.1 s, or six steps, which fixes the order of the
    // two reports.
    Man("first", {-3, 2, 2}, {0, 0, 20});
    Man("second", {3, 2, 0}, {0, 0, 20});
    Run(1.0);
    EXPECT_EQ(wins, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(goal.markTriggers[0]->isHit());
    EXPECT_TRUE(goal.markTriggers[1]->isHit());
}

TEST_F(Targets, AllMarksBreakTogetherAndABrokenMarkReportsNothing) {
    GoalTrigger& goal = Goal(10, {-3, 3}, true);
    Man("first", {-3, 2, 2}, {0, 0, 20});
    // He arrives 0.1 s after the first man, whose hit has already broken both marks, so his name
    // must not appear.
    Man("second", {3, 2, 0}, {0, 0, 20});
    Run(1.0);
    EXPECT_EQ(wins, (std::vector<std::string>{"first"}));
    for (const auto& mark : goal.markTriggers) EXPECT_TRUE(mark->isHit());
}

TEST_F(Targets, OnlyAManWithAnIManTriggersAMark) {
    GoalTrigger& goal = Goal(10, {0});
    // The car goes through the trigger first, in a run of its own, so that a wrong reaction to it
    // is not mixed up with one to the limb.
    Body("car", {0, 2, 0}, {1.7f, 1.0f, 3.6f}, "Car").GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    Run(1.0);
    // Tagged as a man, but nothing on its root answers for him.
    Body("loose limb", {0, 2, 0}, {0.3f, 0.3f, 0.3f}, "Man").GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    Run(1.0);
    EXPECT_TRUE(wins.empty());
    EXPECT_TRUE(Whole(*goal.markTriggers[0]));
    EXPECT_FALSE(goal.isMark());
}

TEST_F(Targets, ResetMarkWinsAgainWithoutBreakingItsSisters) {
    GoalTrigger& goal = Goal(10, {-3, 3}, true);
    MarkTrigger& left = *goal.markTriggers[0];
    // Taken before the hit, as a world position, to compare with where the reset puts the piece.
    const glm::vec3 home = left.parts[0]->transform().position();
    Man("first", {-3, 2, 2}, {0, 0, 20});
    Run(1.0);
    left.Reset_();
    EXPECT_TRUE(Whole(left));
    EXPECT_NEAR(glm::distance(left.parts[0]->transform().position(), home), 0.0f, 1e-4f);
    // A second win from the same mark shows that the reset cleared its hit as well as its pieces.
    Man("again", {-3, 2, 0}, {0, 0, 20});
    Run(1.0);
    EXPECT_EQ(wins, (std::vector<std::string>{"first", "again"}));
}

TEST(Sweep, PingPongsBetweenItsPoints) {
    const glm::vec3 a{-5, 0, 0}, b{5, 0, 0};
    struct Case { float time, x; };
    // With 2 s per crossing a full round takes 4 s. Time 6.5 is 2.5 into the second round, so half
    // a second into the way back: 5 - 0.25 * 10 = 2.5.
    for (const Case& c : {Case{0.0f, -5.0f}, Case{1.0f, 0.0f}, Case{2.0f, 5.0f}, Case{3.0f, 0.0f}, Case{4.0f, -5.0f},
                          Case{5.0f, 0.0f}, Case{6.5f, 2.5f}})
        EXPECT_NEAR(SweepPosition(a, b, 2.0f, c.time).x, c.x, 1e-4f) << c.time;
}

TEST_F(Targets, GoalSweepsUntilScoredAndKeeperNeverStops) {
    GoalTrigger& goal = Goal(10, {0}, true);
    goal.isMoving = true;
    goal.arriveTime = 1.0f;
    Template keeperT{"Keeper", [](GameObject& root) {
        root.scene().CreateObject("Body", &root.transform());
        root.AddComponent<Animator>();
        auto& k = root.AddComponent<Goalkeeper>();
        k.arriveTime = 1.0f;
        k.speedHands = 2.5f;
    }, true};
    Goalkeeper& keeper = *engine.scene().Instantiate(keeperT).GetComponent<Goalkeeper>();
    EXPECT_FLOAT_EQ(keeper.GetComponent<Animator>()->GetFloat("speed"), 2.5f);
    Run(0.5);
    const float t = static_cast<float>(engine.time().timeDouble());
    // The goal's place follows from game time alone, so it can be checked against the sweep
    // formula at the current time.
    EXPECT_NEAR(goal.parentMove()->localPosition().x, SweepPosition(goal.startPoint, goal.endPoint, 1.0f, t).x, 0.2f);
    goal.Goal();  // scored without a mark: the sweep stops, the marks stay whole
    const float stopped = goal.parentMove()->localPosition().x;
    Run(0.7);
    EXPECT_FLOAT_EQ(goal.parentMove()->localPosition().x, stopped);
    EXPECT_FALSE(goal.isMark());
    EXPECT_NE(keeper.parent()->localPosition().x, stopped);
    const float k0 = keeper.parent()->localPosition().x;
    Run(0.3);
    EXPECT_NE(keeper.parent()->localPosition().x, k0);
    // A later mark hit still runs the all-marks rule.
    goal.MarkHit();
    EXPECT_TRUE(goal.markTriggers[0]->isHit());
}

TEST_F(Targets, WaterAsksEveryEnteringManToSkipAndIgnoresCars) {
    GameObject& pool = engine.scene().CreateObject("Water");
    pool.transform().SetLocalPosition({0, 0, 10});
    pool.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(10, 2, 6)).SetIsTrigger(true);
    Water& water = pool.AddComponent<Water>();
    Body("car", {0, 0, 0}, {1.7f, 1.0f, 3.6f}, "Car").GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    Run(1.0);
    EXPECT_EQ(water.iMan, nullptr);
    StandInThrownMan& man = Man("player", {3, 0, 0}, {0, 0, 20}, 1);
    Run(1.0);
    // He needs about 0.3 s to cross the pool, some 18 steps, yet is asked once: it is the entry
    // that counts, not the time spent inside.
    EXPECT_EQ(man.skips, 1);
    EXPECT_EQ(water.iMan, static_cast<IMan*>(&man));
}

TEST_F(Targets, EndCameraTriggerSwitchesOnlyForThePlayersMan) {
    BuildCameraRig(engine);
    SimpleCameraController* rig = SimpleCameraController::Instance.get();
    ASSERT_NE(rig, nullptr);
    GameObject& gate = engine.scene().CreateObject("CamEnd");
    gate.transform().SetLocalPosition({0, 2, 10});
    auto& box = gate.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(12, 6, 1));
    box.SetIsTrigger(true);
    gate.AddComponent<CamEndTrigger>().boxCollider = &box;
    Body("car", {0, 2, 0}, {1.7f, 1.0f, 3.6f}, "Car").GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
    // Hitter code 1 marks a man who is not the player's. The three bodies cross the gate at x = 0,
    // -3 and 3, clear of each other's paths.
    Man("opponent", {-3, 2, 0}, {0, 0, 20}, 1);
    Run(1.0);
    EXPECT_NE(rig->camEnd->Follow(), &gate.transform());
    Man("player", {3, 2, 0}, {0, 0, 20});
    Run(1.0);
    EXPECT_EQ(rig->camEnd->Follow(), &gate.transform());
}

TEST_F(Targets, ChangeLayerMovesOnlyAtACarsTouch) {
    GameObject& cone = engine.scene().CreateObject("Cone");
    cone.transform().SetLocalPosition({0, 1, 10});
    cone.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(0.6f, 0.8f, 0.6f));
    cone.AddComponent<Rigidbody>().SetUseGravity(false);
    cone.AddComponent<ChangeLayer>();
    StandInThrownMan& man = Man("player", {0, 1, 7}, {0, 0, 8});
    Run(0.8);
    EXPECT_EQ(cone.layer(), 0);
    EXPECT_GT(cone.transform().position().z, 10.2f);  // the man did push it
    // With the man gone and the cone at rest, only the car can cause the layer change checked
    // below.
    engine.scene().Destroy(man.gameObject());
    cone.GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    // Placed from the cone's present position, since the man's push has moved it. The gap between
    // the boxes is about 1.9, which the car closes in 0.16 s.
    Body("car", {0, 1, cone.transform().position().z - 4}, {1.7f, 1.0f, 3.6f}, "Car").GetComponent<Rigidbody>()->SetVelocity({0, 0, 12});
    Run(0.8);
    EXPECT_EQ(cone.layer(), ChangeLayer::kBumpedLayer);
}

TEST_F(Targets, BrakingBedSlowsCarsAndLeavesMenAlone) {
    GameObject& bed = engine.scene().CreateObject("Bed");
    bed.transform().SetLocalPosition({0, 1, 10});
    bed.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(14, 3, 8)).SetIsTrigger(true);
    auto& stopper = bed.AddComponent<CarStopper>();
    // Repeats the size of the trigger box above; change both together.
    stopper.size = {14, 3, 8};
    GameObject& car = Body("car", {0, 1, 0}, {1.7f, 1.0f, 3.6f}, "Car");
    car.GetComponent<Rigidbody>()->SetVelocity({0, 0, 30});
    StandInThrownMan& man = Man("player", {4, 1, 0}, {0, 0, 10});
    Run(1.5);
    // The bed runs from z = 6 to 14. Unbraked, the car would be at 45 by now.
    EXPECT_LT(car.transform().position().z, 14.0f);
    EXPECT_LT(car.GetComponent<Rigidbody>()->velocity().z, 1.0f);
    // After 1.5 s at speed 10 he is near z = 15, so he has crossed the whole bed without losing
    // speed.
    EXPECT_NEAR(man.GetComponent<Rigidbody>()->velocity().z, 10.0f, 0.1f);
    // Put back on the start line, the car is forgotten and drives freely.
    car.GetComponent<Rigidbody>()->MovePosition({0, 1, -20});
    // The bed lets go of the car only as the engine steps, so a few steps must pass before the
    // count is read.
    Run(0.1);
    EXPECT_EQ(stopper.holding(), 0u);
    car.GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
    // The car gets only from z = -20 to about -18.5, far from the bed, so any lost speed would
    // mean it is still being held.
    Run(0.3);
    EXPECT_NEAR(car.GetComponent<Rigidbody>()->velocity().z, 5.0f, 0.1f);
}

} // namespace
} // namespace gf
