// The opponents' men in the real game scene: at rest they never end the match; in bowling each
// opponent gets exactly one second throw; golf and bowling arming; the water skip.
#include "opponents_rig.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace gf::opponents_test {
namespace {

// Lets the opponents' men be thrown and come to rest in a full scene, and checks what the
// controller does next in each game mode. AtRest is the shared condition: it reads the man's
// counter of rest checks, which stops at three, and takes a null man as not at rest. The long
// tests run until both men rest, then for some seconds more, so that a late extra throw or a lost
// match would show. Comparing man pointers tells whether a man was replaced.
bool AtRest(EnemyMan* man) { return man && man->CounterVelocityInvoke() >= 3; }

TEST_F(OpponentScene, AnOpponentsManAtRestNeverEndsTheMatch) {
    Boot(2, GameMode::Soccer, 4);
    UseRecordingMen();
    OpponentsOnly();
    // Kept from before the throw, so a man exchanged later shows up as a different pointer.
    RecordingEnemyMan* men[2] = {Man(0), Man(1)};
    RunUntil([&] { return AtRest(men[0]) && AtRest(men[1]); }, 30.0);
    ASSERT_TRUE(AtRest(men[0]) && AtRest(men[1]));
    Run(3.0);
    EXPECT_TRUE(GameManager::MatchPlaying);
    EXPECT_FALSE(LoseShown());
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(Man(n), men[n]) << "no second throw outside bowling";
        EXPECT_EQ(men[n]->throws.size(), 1u);
        EXPECT_EQ(men[n]->CounterVelocityInvoke(), 3) << "the test stops once he is at rest";
        EXPECT_FALSE(men[n]->IsInvoking("CheckNullVelocity"));
    }
}

TEST_F(OpponentScene, InBowlingAnOpponentsManAtRestBringsExactlyOneSecondThrow) {
    Boot(2, GameMode::Soccer, 9);
    UseRecordingMen();
    GameManager::gameMode = GameMode::Bowling;  // the pins' levels are not needed for the opponents' side
    OpponentsOnly();
    // Just past the common start at three seconds, which is when the second throw is armed.
    Run(3.1);
    RecordingEnemyMan* first[2] = {Man(0), Man(1)};
    for (int n = 0; n < 2; ++n) EXPECT_TRUE(first[n]->SecondTryBowling());
    // A second throw shows as a new man in the opponent's place.
    RunUntil([&] { return Man(0) != first[0] && Man(1) != first[1]; }, 30.0);
    RecordingEnemyMan* second[2] = {Man(0), Man(1)};
    for (int n = 0; n < 2; ++n) {
        ASSERT_NE(second[n], first[n]) << "opponent " << n << " got no second throw";
        // The new man comes without the mark, and that is what ends the chain after one repeat.
        EXPECT_FALSE(second[n]->SecondTryBowling());
        EXPECT_FALSE(second[n]->gameObject().activeSelf());
    }
    // The second runs: thrown again, at rest again, and nothing more.
    RunUntil([&] { return AtRest(second[0]) && AtRest(second[1]); }, 40.0);
    Run(5.0);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(Man(n), second[n]);
        EXPECT_EQ(second[n]->throws.size(), 1u);
        EXPECT_TRUE(Car(n)->IsThrow());
    }
    EXPECT_TRUE(GameManager::MatchPlaying);
    EXPECT_FALSE(LoseShown());
}

TEST_F(OpponentScene, TheStartArmsGolfWallsAndBowlingSecondThrows) {
    struct Case {
        GameMode mode;
        bool walls, second;
    };
    for (const Case c : {Case{GameMode::Soccer, false, false}, Case{GameMode::Golf, true, false}, Case{GameMode::Bowling, false, true}}) {
        Boot(2, GameMode::Soccer, 12);
        // Set after booting in soccer mode, so the level stays the same and just the arming
        // differs.
        GameManager::gameMode = c.mode;
        ec->StartCar();
        // 2.9 s lies just before the start at three seconds and 3.05 s just after it, which pins
        // the arming to the start itself.
        Run(2.9);
        EXPECT_FALSE(ec->enemyMans[0]->golfWallReflect);
        EXPECT_FALSE(ec->enemyMans[0]->SecondTryBowling());
        Run(0.15);
        for (int n = 0; n < 2; ++n) {
            EXPECT_EQ(ec->enemyMans[static_cast<size_t>(n)]->golfWallReflect, c.walls) << static_cast<int>(c.mode);
            EXPECT_EQ(ec->enemyMans[static_cast<size_t>(n)]->SecondTryBowling(), c.second) << static_cast<int>(c.mode);
        }
        engine.reset();
    }
}

TEST_F(OpponentScene, OnWaterAFastFlatManSkipsAndASlowOneJustSinks) {
    Boot(2);
    EnemyMan& man = *ec->enemyMans[0];
    man.gameObject().SetActive(true);
    // Falling at 5.5 and flying forward at 25: fast and flat enough to skip.
    for (Rigidbody* b : man.Bodies()) b->SetVelocity({1.0f, -5.5f, 25.0f});
    man.ManSkipping();
    for (Rigidbody* b : man.Bodies()) {
        EXPECT_NEAR(b->velocity().x, 1.0f, 1e-4f);
        // The skip turns the fall into a rise of 5 and slows the forward speed from 25 to 20; the
        // sideways speed stays as it was.
        EXPECT_NEAR(b->velocity().y, 5.0f, 1e-4f);
        EXPECT_NEAR(b->velocity().z, 20.0f, 1e-4f);
    }
    // The same forward speed with a fall of just 2, so the slow fall alone rules out the skip and
    // the velocity stays unchanged.
    for (Rigidbody* b : man.Bodies()) b->SetVelocity({0.0f, -2.0f, 25.0f});
    man.ManSkipping();
    EXPECT_NEAR(man.rb_Head->velocity().y, -2.0f, 1e-4f);
    EXPECT_TRUE(GameManager::Instance != nullptr);
}

} // namespace
} // namespace gf::opponents_test
