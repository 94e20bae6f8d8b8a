// The enemy controller in the real game scene: creation per level, the lanes, the reveal and the
// common start, the throws, the retry and the labels.
#include "opponents_rig.h"

#include "opponents/bot_names.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <set>

namespace gf::opponents_test {
namespace {

// Follows the enemy controller through a match: it places opponents for a level, reveals and
// starts their cars, passes a car's throw on to its man, replaces the man on a retry and names the
// winner. Boot comes first, because it sets up the controller, the game manager and the panels the
// tests read. Tests that inspect throws swap in recording men before asking for any. Replaced
// objects leave the scene with the next frame, so checks for their absence run one first. Throw
// and retry requests count only while the match is playing.
TEST_F(OpponentScene, LevelOneCreatesNoOpponentsAndLeavesTheLanesAlone) {
    Boot(1);
    const std::array<float, 3> lanes{-4.0f, 0.0f, 4.0f};
    EXPECT_EQ(gm->RandomPositions(), lanes);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(Car(n), nullptr);
        EXPECT_EQ(ec->enemyMans[static_cast<size_t>(n)].get(), nullptr);
    }
    for (int i = 0; i < 20; ++i) ec->CreateNewEnemy();  // twenty shuffles would surely move a lane
    EXPECT_EQ(gm->RandomPositions(), lanes);
    EXPECT_EQ(Car(0), nullptr);
    gm->StartGame();
    Run(4.0);
    EXPECT_EQ(Car(0), nullptr);
}

// Checks the state right after placing, before any frame of the match: things exist and are linked
// to each other but stay hidden.
TEST_F(OpponentScene, FromLevelTwoEachFreeLaneGetsAHiddenCarAManANameAndAnAimPoint) {
    Boot(2);
    std::vector<float> xs;
    for (int n = 0; n < 2; ++n) {
        EnemyCar* car = Car(n);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->NumberEnemy(), n);
        EXPECT_FALSE(car->gameObject().activeSelf());
        // Entry 0 of the lanes is the player's, so opponent n stands in entry n + 1.
        EXPECT_FLOAT_EQ(car->StartPos().x, gm->RandomPositions()[static_cast<size_t>(n) + 1]);
        xs.push_back(car->StartPos().x);
        EnemyMan* man = ec->enemyMans[static_cast<size_t>(n)].get();
        ASSERT_NE(man, nullptr);
        EXPECT_EQ(man->NumberEnemy(), n);
        // One higher than the opponent's own number: 1 and 2 for opponents 0 and 1.
        EXPECT_EQ(man->WhoHit(), n + 1);
        EXPECT_FALSE(man->gameObject().activeSelf());
        FollowName* label = Label(n);
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->gameObject().activeSelf());
        ASSERT_NE(label->Name(), nullptr);
        EXPECT_TRUE(IsDisplayNickname(label->Name()->text)) << label->Name()->text;
        ASSERT_NE(label->Flag(), nullptr);
        EXPECT_NE(label->Flag()->sprite.info(), nullptr);
        EXPECT_EQ(label->Target(), &car->transform());
        EXPECT_TRUE(label->Following());
        EXPECT_FLOAT_EQ(label->OffsetY(), car->offsetY);
        // The aim point lies in the target's spread box.
        EnemyTarget& target = *EnemyTarget::Instance;
        // maxRandom is the full width of the box, so a point may lie half of it to either side: a
        // width of 2 allows a distance of 1. The small extra absorbs float rounding.
        const glm::vec3 d = glm::abs(ec->targetPos[static_cast<size_t>(n)] - target.ReturnPerfectPoint());
        for (int k = 0; k < 3; ++k) EXPECT_LE(d[k], target.maxRandom[k] * 0.5f + 1e-4f);
    }
    // The two opponents take the two lanes the player does not use.
    std::sort(xs.begin(), xs.end());
    std::vector<float> free{gm->RandomPositions()[1], gm->RandomPositions()[2]};
    std::sort(free.begin(), free.end());
    // Both lists are sorted because which opponent gets which lane is up to the shuffle.
    EXPECT_EQ(xs, free);
}

TEST_F(OpponentScene, PlacingTheNextLevelReplacesTheOpponents) {
    Boot(2);
    // A Ref turns false once its object is destroyed, which makes it usable after the replacement;
    // a plain pointer would dangle.
    Ref<EnemyCar> oldCar = Car(0);
    Ref<EnemyMan> oldMan = ec->enemyMans[0];
    std::set<std::vector<float>> orders;
    for (int i = 0; i < 12; ++i) {
        ec->CreateNewEnemy();
        const auto& p = gm->RandomPositions();
        orders.insert({p[0], p[1], p[2]});
    }
    // The replaced objects are still around until this frame has run.
    engine->Frame(kFrame);
    EXPECT_FALSE(oldCar);  // destroyed with the frame
    EXPECT_FALSE(oldMan);
    EXPECT_NE(Car(0), nullptr);
    EXPECT_GT(orders.size(), 1u);  // the lanes are shuffled each time
    size_t cars = 0;
    // Counts the cars in the whole scene: twelve placements on top of the first must still leave
    // two, not twenty-six.
    engine->scene().ForEachObject([&](GameObject& o) { cars += o.GetComponent<EnemyCar>() != nullptr; });
    EXPECT_EQ(cars, 2u);
}

TEST_F(OpponentScene, CarsAreRevealedAtAQuarterAndHalfASecondAndStartTogetherAtThree) {
    Boot(3);
    const double t0 = Now();
    // -1 means not seen yet, so each time is written once, on the first frame that shows the
    // change.
    double shown[2] = {-1, -1}, labelShown[2] = {-1, -1}, started[2] = {-1, -1};
    gm->StartGame();
    Run(3.3, [&] {
        for (int n = 0; n < 2; ++n) {
            if (shown[n] < 0 && Car(n)->gameObject().activeSelf()) shown[n] = Now() - t0;
            if (labelShown[n] < 0 && Label(n)->gameObject().activeSelf()) labelShown[n] = Now() - t0;
            if (started[n] < 0 && Car(n)->IsStart()) started[n] = Now() - t0;
        }
    });
    // Changes are noticed on frames, so an event can be seen up to a frame late; the extra half
    // covers rounding.
    const double tolerance = 1.5 * kFrame;
    EXPECT_NEAR(shown[0], 0.25, tolerance);
    EXPECT_NEAR(shown[1], 0.5, tolerance);
    EXPECT_NEAR(labelShown[0], 0.25, tolerance);
    EXPECT_NEAR(labelShown[1], 0.5, tolerance);
    EXPECT_NEAR(started[0], 3.0, tolerance);
    EXPECT_NEAR(started[1], 3.0, tolerance);
    // Compared without tolerance: both cars must start within the same frame.
    EXPECT_DOUBLE_EQ(started[0], started[1]);
}

TEST_F(OpponentScene, TheCarGroupSplitsBetweenEightyFourAndEightyFive) {
    Boot(2);
    ASSERT_GE(ec->enemyCarPrefabs.size(), 28u);
    std::set<int> common, rare;
    // 600 draws give about 22 per common template, so one that never comes up points to a wrong
    // range, not to bad luck.
    for (int i = 0; i < 600; ++i) {
        // The argument is the roll that picks the group: up to 84 gives an index from 0 to 26,
        // from 85 on one from 27 to the end of the list.
        const int a = ec->CarTemplateIndex(84);
        const int b = ec->CarTemplateIndex(85);
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 27);
        EXPECT_GE(b, 27);
        EXPECT_LT(b, static_cast<int>(ec->enemyCarPrefabs.size()));
        common.insert(a);
        rare.insert(b);
        const int low = ec->CarTemplateIndex(0);
        EXPECT_LT(low, 27);
        EXPECT_GE(ec->CarTemplateIndex(99), 27);
    }
    EXPECT_EQ(common.size(), 27u);  // every template of a group comes up
    EXPECT_EQ(rare.size(), ec->enemyCarPrefabs.size() - 27);
}

TEST_F(OpponentScene, PerfectThrowsAimAtTheTargetAndOthersAtTheSpreadPointWithASpreadAngle) {
    Boot(2);
    UseRecordingMen();
    gm->StartGame();
    EnemyTarget& target = *EnemyTarget::Instance;
    const glm::vec3 from{4.0f, 1.9f, 99.0f};
    // The last argument says whether the run stayed perfect; it decides between the target's exact
    // point and the opponent's own spread point.
    ec->ManThrow(0, from, true);
    ASSERT_EQ(Man(0)->throws.size(), 1u);
    EXPECT_EQ(Man(0)->throws[0].end, target.ReturnPerfectPoint());
    EXPECT_EQ(Man(0)->throws[0].start, from);
    // The level's angle, corrected for the catapult point it is thrown from.
    const float perfect = target.AngleFrom(from);
    EXPECT_EQ(Man(0)->throws[0].angle, perfect);
    // Makes sure that the correction does something at this point; if both angles were equal, the
    // check above could not tell them apart.
    EXPECT_NE(perfect, target.angle);
    // Starting values far outside the range, so the first throw sets both ends.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 300; ++i) ec->ManThrow(1, from, false);
    ASSERT_EQ(Man(1)->throws.size(), 300u);
    for (const ThrowCall& t : Man(1)->throws) {
        EXPECT_EQ(t.end, ec->targetPos[1]);
        // The spread is lopsided: at most 1.5 below the corrected angle but up to 2.5 above it.
        EXPECT_GE(t.angle, perfect - 1.5f);
        EXPECT_LE(t.angle, perfect + 2.5f);
        lo = std::min(lo, t.angle);
        hi = std::max(hi, t.angle);
    }
    EXPECT_LT(lo, perfect - 1.2f);  // the spread reaches both sides, further above
    EXPECT_GT(hi, perfect + 2.2f);
    // The man was created hidden; the throw is what shows him.
    EXPECT_TRUE(Man(1)->gameObject().activeSelf());
    // From the throw on, the label follows the man's pelvis at no extra height.
    EXPECT_EQ(Label(1)->Target(), &Man(1)->rb_Pelvis->transform());
    EXPECT_FLOAT_EQ(Label(1)->OffsetY(), 0.0f);
}

TEST_F(OpponentScene, RequestsAfterTheMatchAreIgnored) {
    Boot(2);
    UseRecordingMen();
    gm->StartGame();
    // The cars have been driving for 0.2 s, so they are off their start positions and a retry that
    // got through would visibly move them back.
    Run(3.2);
    gm->Lose();  // the player's man has come to rest: the match is over
    ASSERT_FALSE(GameManager::MatchPlaying);
    RecordingEnemyMan* man = Man(0);
    const glm::vec3 carAt = Car(0)->transform().position();
    const glm::vec3 aim = ec->targetPos[0];
    ec->ManThrow(0, {0, 2, 99}, true);
    ec->Retry(0);
    EXPECT_EQ(Car(0)->transform().position(), carAt);  // not sent back to its start
    // Gives work put off to the next frame the chance to show before the men are checked.
    engine->Frame(kFrame);
    EXPECT_TRUE(man->throws.empty());
    EXPECT_FALSE(man->gameObject().activeSelf());
    // A retry that got through would have put a new man and a new aim point here.
    EXPECT_EQ(Man(0), man);
    EXPECT_EQ(ec->targetPos[0], aim);
}

TEST_F(OpponentScene, RetryKeepsNicknameAndFlagButBringsANewManAndAimPoint) {
    Boot(2);
    gm->StartGame();
    RunUntil([&] { return Car(0)->IsThrow() && Car(1)->IsThrow(); }, 15.0);
    ASSERT_TRUE(Car(0)->IsThrow());
    // A retry is ignored once the match is over, so there would be nothing to check; a man already
    // thrown can end the match by winning.
    if (!GameManager::MatchPlaying) GTEST_SKIP() << "the match ended before the retry";
    const std::string name0 = Label(0)->Name()->text, name1 = Label(1)->Name()->text;
    const Sprite flag0 = Label(0)->Flag()->sprite;
    Ref<EnemyMan> oldMan = ec->enemyMans[0];
    EnemyMan* otherMan = ec->enemyMans[1].get();
    const glm::vec3 oldAim = ec->targetPos[0], otherAim = ec->targetPos[1];
    ec->Retry(0);
    EXPECT_EQ(Label(0)->Name()->text, name0);
    EXPECT_EQ(Label(0)->Flag()->sprite, flag0);
    EXPECT_NE(ec->enemyMans[0].get(), oldMan.get());
    // The aim point is drawn again on a retry, so an unchanged one means that the draw was
    // skipped.
    EXPECT_NE(ec->targetPos[0], oldAim);
    EXPECT_EQ(ec->enemyMans[1].get(), otherMan);  // the other opponent is not touched
    EXPECT_EQ(ec->targetPos[1], otherAim);
    EXPECT_EQ(Label(1)->Name()->text, name1);
    // The car is back at its start and driving; its label follows it again.
    EXPECT_EQ(Car(0)->transform().position(), Car(0)->StartPos());
    EXPECT_TRUE(Car(0)->IsStart());
    EXPECT_FALSE(Car(0)->IsThrow());
    EXPECT_EQ(Label(0)->Target(), &Car(0)->transform());
    EXPECT_FLOAT_EQ(Label(0)->OffsetY(), Car(0)->offsetY);
    // Lets the old man's removal take effect.
    engine->Frame(kFrame);
    EXPECT_FALSE(oldMan);
    EXPECT_FALSE(ec->enemyMans[0]->gameObject().activeSelf());  // the new man waits for the barrier
}

TEST_F(OpponentScene, AnOpponentsWinShowsItsNicknameAndFlagOnTheLosePanel) {
    Boot(2);
    gm->StartGame();
    // Past 0.5 s, when the second opponent's car and label are revealed.
    Run(0.6);
    // Called directly, so the test does not depend on a throw that happens to hit. Opponent 1 is
    // used so that a panel fixed to the first opponent would fail.
    ec->enemyMans[1]->WhoWin();
    EXPECT_FALSE(GameManager::MatchPlaying);
    EXPECT_TRUE(LoseShown());
    ASSERT_NE(ui->enemyNameWon.get(), nullptr);
    EXPECT_TRUE(ui->enemyNameWon->gameObject().activeSelf());
    EXPECT_EQ(ui->enemyNameWon->text, Label(1)->Name()->text + " WON");
    ASSERT_NE(ui->enemyImageCountry.get(), nullptr);
    EXPECT_EQ(ui->enemyImageCountry->sprite, Label(1)->Flag()->sprite);
}

TEST_F(OpponentScene, AnOpponentInAMarkAfterThePlayersWinIsNotNamed) {
    Boot(2);
    gm->StartGame();
    Run(0.6);
    // The player's win ends the match first, so the opponent's win that follows must leave the
    // lose panel and the name hidden.
    gm->PlayerWin();
    ec->enemyMans[0]->WhoWin();
    EXPECT_FALSE(LoseShown());
    EXPECT_FALSE(ui->enemyNameWon->gameObject().activeSelf());
}

} // namespace
} // namespace gf::opponents_test
