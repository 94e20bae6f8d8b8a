/*
 * Checks a marker that gives out an aim point and an angle, exact or randomly spread, and the
 * shared Instance that one marker holds at a time. The fixture seeds its engine, so the draws
 * repeat from run to run. Tests place markers through Level, then either sample them directly or
 * run frames, because removed objects are looked up only after a frame.
 */
#include "opponents/enemy_target.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace gf {
namespace {

struct EnemyTargetTest : ::testing::Test {
    Engine engine{EngineConfig{.seed = 7}};

    EnemyTarget& Level(const char* name, glm::vec3 at, Transform* parent = nullptr) {
        GameObject& marker = engine.scene().CreateObject(name, parent);
        marker.transform().SetPosition(at);
        return marker.AddComponent<EnemyTarget>();
    }
};

TEST_F(EnemyTargetTest, SpreadPointAndAngleStayInTheirRanges) {
    EnemyTarget& t = Level("Target", {1.0f, 2.0f, 3.0f});
    t.maxRandom = {2.0f, 0.0f, 4.0f};
    t.angle = 30.0f;
    EXPECT_EQ(t.ReturnPerfectPoint(), glm::vec3(1.0f, 2.0f, 3.0f));

    // The bounds start inverted, so the first sample replaces both ends.
    glm::vec3 lo(1e9f), hi(-1e9f);
    float aLo = 1e9f, aHi = -1e9f;
    // Box sizes are full widths: x is 1 ± 2/2, giving 0 to 2. The narrowest end band checked is
    // 0.05 out of 4, or 1.25% of the draws, so 4000 samples practically cannot miss it.
    for (int i = 0; i < 4000; ++i) {
        const glm::vec3 p = t.ReturnRandomPoint();
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        const float a = t.ReturnRandomAngle();
        aLo = std::min(aLo, a);
        aHi = std::max(aHi, a);
    }
    // Inside the box and the asymmetric angle band, and reaching near both ends of each.
    EXPECT_GE(lo.x, 0.0f); EXPECT_LE(hi.x, 2.0f); EXPECT_LT(lo.x, 0.05f); EXPECT_GT(hi.x, 1.95f);
    EXPECT_EQ(lo.y, 2.0f); EXPECT_EQ(hi.y, 2.0f);  // a zero size pins the coordinate
    EXPECT_GE(lo.z, 1.0f); EXPECT_LE(hi.z, 5.0f); EXPECT_LT(lo.z, 1.05f); EXPECT_GT(hi.z, 4.95f);
    EXPECT_GE(aLo, 28.5f); EXPECT_LE(aHi, 32.5f); EXPECT_LT(aLo, 28.55f); EXPECT_GT(aHi, 32.45f);
}

TEST_F(EnemyTargetTest, DrawsXThenYThenZAndAZeroBoxGivesTheMarker) {
    EnemyTarget& t = Level("Target", {-4.0f, 0.5f, 80.0f});
    EXPECT_EQ(t.ReturnRandomPoint(), glm::vec3(-4.0f, 0.5f, 80.0f));

    t.maxRandom = {1.0f, 2.0f, 3.0f};
    // A copy replays the coming draws without advancing the engine's generator, so it must be
    // taken just before the call it predicts. Separate statements fix the draw order, which
    // constructor arguments would not.
    Random replay = engine.random();
    const float x = replay.Range(-4.5f, -3.5f);
    const float y = replay.Range(-0.5f, 1.5f);
    const float z = replay.Range(78.5f, 81.5f);
    EXPECT_EQ(t.ReturnRandomPoint(), glm::vec3(x, y, z));
}

TEST_F(EnemyTargetTest, SecondMarkerRemovesItselfAndANewLevelTakesOver) {
    GameObject& levelA = engine.scene().CreateObject("LevelA");
    EnemyTarget& a = Level("TargetA", {0, 0, 50}, &levelA.transform());
    EXPECT_EQ(EnemyTarget::Instance.get(), &a);

    Level("Stray", {0, 0, 60});
    engine.Frame(0.02);
    EXPECT_EQ(EnemyTarget::Instance.get(), &a);
    EXPECT_EQ(engine.scene().Find("Stray"), nullptr);

    // The old level goes at the end of the frame in which the next one is placed.
    engine.scene().Destroy(levelA);
    GameObject& levelB = engine.scene().CreateObject("LevelB");
    // Unlike the stray, this marker must win although LevelA's removal is still waiting for the
    // frame.
    EnemyTarget& b = Level("TargetB", {0, 0, 70}, &levelB.transform());
    EXPECT_EQ(EnemyTarget::Instance.get(), &b);
    engine.Frame(0.02);
    // Tearing down the old marker must not clear an Instance that already points to its successor.
    EXPECT_EQ(EnemyTarget::Instance.get(), &b);
    EXPECT_NE(engine.scene().Find("TargetB"), nullptr);
    EXPECT_EQ(engine.scene().Find("LevelA"), nullptr);

    engine.scene().Destroy(levelB);
    engine.Frame(0.02);
    EXPECT_FALSE(EnemyTarget::Instance);
}

} // namespace
} // namespace gf
