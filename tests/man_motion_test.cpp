// The thrown man's numbers: launch impulse, drag pushes, stuck samples, water skip, wall bounce.
#include "flight/man_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace gf {
namespace {

void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(LaunchImpulse, TwentyAheadAtFortyFive) {
    const glm::vec3 start(0.0f, 1.0f, 5.0f);
    ExpectVec(LaunchImpulse(start + glm::vec3(0, 0, 20), start, 45.0f), {0.0f, 12.378f, 17.506f}, 0.002f);
}

TEST(LaunchImpulse, HorizontalIsTheUnitDirectionAndHeightIsDropped) {
    // Target 12 up and 16 ahead: D = 20, u = (0, 0.6, 0.8). u.y plays no part; the vertical comes
    // from the angle alone and the horizontal is not scaled by its cosine.
    const float k = std::sqrt(6.81f * 20.0f);
    const glm::vec3 j = LaunchImpulse({0, 12, 16}, {0, 0, 0}, 30.0f);
    ExpectVec(j, {0.0f, 1.5f * k * 0.5f, 1.5f * k * 0.8f}, 1e-3f);

    // Straight up and at 90 degrees: vertical 1.5 k, no horizontal at all.
    ExpectVec(LaunchImpulse({0, 20, 0}, {0, 0, 0}, 90.0f), {0.0f, 1.5f * k, 0.0f}, 1e-3f);
    // Sideways at 90 degrees: the horizontal part stays 1.5 k u.
    ExpectVec(LaunchImpulse({-12, 0, 16}, {0, 0, 0}, 90.0f), {1.5f * k * -0.6f, 1.5f * k, 1.5f * k * 0.8f}, 1e-3f);
}

TEST(LaunchImpulse, CoincidingPointsGiveNoImpulse) {
    const glm::vec3 p(3.0f, 2.0f, -7.0f);
    for (float angle : {0.0f, 45.0f, 90.0f}) {
        const glm::vec3 j = LaunchImpulse(p, p, angle);
        EXPECT_EQ(j, glm::vec3(0.0f)) << angle;
        EXPECT_FALSE(std::isnan(j.x) || std::isnan(j.y) || std::isnan(j.z));
    }
}

TEST(DragPush, MovesOnlyBeyondOnePixelAndAlwaysByTheFullForce) {
    struct Case { glm::vec2 delta; glm::vec3 push; };
    const std::vector<Case> cases = {
        {{0, 0}, {0, 0, 0}},
        {{1, 0}, {0, 0, 0}},     // squared length 1: stationary
        {{0, -1}, {0, 0, 0}},
        {{0.7f, 0.7f}, {0, 0, 0}},
        {{2, 0}, {1.5f, 0, 0}},  // two pixels: the full push
        {{0, 2}, {0, 1.5f, 0}},
        {{-300, 0}, {-1.5f, 0, 0}},  // however fast the finger
        {{3, -4}, {0.9f, -1.2f, 0}},
        {{1, 1}, {1.5f / std::sqrt(2.0f), 1.5f / std::sqrt(2.0f), 0}},  // squared length 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "delta " << c.delta.x << ", " << c.delta.y);
        EXPECT_EQ(DragMoves(c.delta), c.push != glm::vec3(0.0f));
        ExpectVec(DragPush(c.delta, 1.5f), c.push, 1e-5f);
    }
}

TEST(StuckSamples, ThreeSlowSamplesEndTheFlightNotNecessarilyInARow) {
    // slow, fast, slow, slow: the fourth sample is the third slow one.
    int counter = 0;
    const std::vector<float> speeds = {0.01f, 5.0f, -0.03f, 0.0f};
    std::vector<bool> ends;
    for (float v : speeds) ends.push_back(CountStuckSample(counter, v));
    EXPECT_EQ(ends, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(counter, 3);
}

TEST(StuckSamples, OnlyForwardSpeedCountsAndTheEdgeIsSlow) {
    int counter = 0;
    EXPECT_FALSE(CountStuckSample(counter, 0.0301f));
    EXPECT_FALSE(CountStuckSample(counter, -0.0301f));
    EXPECT_EQ(counter, 0);
    EXPECT_FALSE(CountStuckSample(counter, 0.03f));
    EXPECT_FALSE(CountStuckSample(counter, -0.03f));
    EXPECT_EQ(counter, 2);
}

TEST(WaterSkip, Thresholds) {
    struct Case { glm::vec3 v; bool skips; glm::vec3 after; };
    const std::vector<Case> cases = {
        {{0, -10, 20}, true, {0, 10.0f / 1.1f, 16}},
        {{0, -10, 18.75f}, false, {}},   // forward 15 is not above 15
        {{0, -10, 18.76f}, true, {0, 10.0f / 1.1f, 18.76f / 1.25f}},
        {{0, -3.2f, 30}, false, {}},     // upward 2.9 is not above 3
        {{0, -3.4f, 30}, true, {0, 3.4f / 1.1f, 24}},
        {{2.5f, -6, 25}, true, {2.5f, 6.0f / 1.1f, 20}},  // sideways speed is kept
        {{0, 10, 30}, false, {}},        // rising out of the water
        {{0, -10, -30}, false, {}},      // backwards
        {{0, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "v " << c.v.x << ", " << c.v.y << ", " << c.v.z);
        const WaterSkip s = SkipOffWater(c.v);
        EXPECT_EQ(s.skips, c.skips);
        if (c.skips) ExpectVec(s.velocity, c.after, 1e-4f);
    }
}

TEST(WallBounce, MirrorsAtTheNormalAndKeepsNinetyFivePercent) {
    const glm::vec3 v(3.0f, -2.0f, 10.0f);
    ExpectVec(WallBounceVelocity(v, {0, 0, -1}), 0.95f * glm::vec3(3, -2, -10), 1e-5f);
    ExpectVec(WallBounceVelocity(v, {1, 0, 0}), 0.95f * glm::vec3(-3, -2, 10), 1e-5f);
    const glm::vec3 n = glm::normalize(glm::vec3(1, 0, -1));
    const glm::vec3 b = WallBounceVelocity(v, n);
    EXPECT_NEAR(glm::length(b), 0.95f * glm::length(v), 1e-4f);
    ExpectVec(b, 0.95f * glm::vec3(10, -2, 3), 1e-4f);
}

} // namespace
} // namespace gf
