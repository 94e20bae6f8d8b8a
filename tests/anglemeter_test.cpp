// The launch-angle gauge: the swing per sport on unscaled time, the whole-degree label, stop, reset.
#include "driving/anglemeter.h"
#include "driving/match_state.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

// Builds the gauge by hand under a canvas, with the four parts it draws on, and leaves it hidden
// so that a test sees Show turn it on.
struct AnglemeterFixture : ::testing::Test {
    Engine engine{EngineConfig{.seed = 5}};
    Anglemeter* gauge = nullptr;

    AnglemeterFixture() {
        GameObject& canvas = engine.scene().CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& obj = engine.scene().CreateObject("Anglemeter", &canvas.transform());
        obj.AddComponent<RectTransform>();
        gauge = &obj.AddComponent<Anglemeter>();
        auto part = [&](const char* name) -> GameObject& {
            GameObject& child = engine.scene().CreateObject(name, &obj.transform());
            child.AddComponent<RectTransform>();
            return child;
        };
        gauge->angleTMP = &part("Label").AddComponent<Text>();
        gauge->frontLine = &part("Line").AddComponent<Image>();
        gauge->frontLimitLine = &part("Limit").AddComponent<Image>();
        gauge->arrowRotate = part("Arrow").GetComponent<RectTransform>();
        obj.SetActive(false);
    }
    // The mode is static and outlives the fixture. Tests that set none count on Soccer's 45
    // degrees, so the sports loop must not leave its last mode behind.
    ~AnglemeterFixture() override { MatchState::gameMode = GameMode::Soccer; }

    // Frames of the given length with a Hold each, as a finger held down would give.
    void HoldFor(double seconds, double frame = 1.0 / 30.0) {
        // Adding 0.5 rounds to the nearest count, so 0.4 s at 1/30 s gives 12 frames even if the
        // division lands just under 12. Hold comes after Frame, so it moves by the frame just run.
        for (int n = static_cast<int>(seconds / frame + 0.5); n > 0; --n) {
            engine.Frame(frame);
            gauge->Hold();
        }
    }
};

TEST_F(AnglemeterFixture, SwingsWithinEachSportsLimitAtItsOwnSpeed) {
    struct Case {
        int mode;
        float top, speed, limitFill;
    };
    // Both derived columns follow from the top angle. The speed is 30 + top / 3, so 75 gives 55
    // degrees a second; the limit's fill is the part of the quarter circle out of reach, (90 - 75)
    // / 90 = 15 / 90.
    const Case cases[] = {{0, 45.0f, 45.0f, 0.5f},       {1, 75.0f, 55.0f, 15.0f / 90.0f},
                          {2, 35.0f, 41.6667f, 55.0f / 90.0f}, {3, 15.0f, 35.0f, 75.0f / 90.0f},
                          {4, 60.0f, 50.0f, 30.0f / 90.0f},    {7, 90.0f, 60.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MatchState::gameMode = static_cast<GameMode>(c.mode);
        gauge->Show();
        EXPECT_TRUE(gauge->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(gauge->CurAngle(), c.top);
        EXPECT_NEAR(gauge->SpeedDifference(), c.speed, 1e-3);
        EXPECT_NEAR(gauge->frontLimitLine->fillAmount, c.limitFill, 1e-6);
        gauge->Start_();
        float highest = 0.0f;
        // 150 frames are 5 s. The longest swing up and back, 90 degrees at 60 a second, takes 3 s,
        // so each case turns at both ends.
        for (int i = 0; i < 150; ++i) {
            HoldFor(1.0 / 30.0);
            highest = std::max(highest, gauge->Angle());
            ASSERT_GE(gauge->Angle(), 0.0f);
            ASSERT_LE(gauge->Angle(), c.top + 1e-3f);
        }
        // Sampling once a frame can miss the exact top: at 45 degrees a second a frame moves 1.5,
        // so the highest reading must exceed about 43.5.
        EXPECT_GT(highest, c.top - c.speed / 30.0f - 1e-3f);  // it reaches the top within a frame's move
    }
}

TEST_F(AnglemeterFixture, InSoccerOneAndAHalfSecondsGiveTwentyTwoAndAHalfDegreesOnTheWayBack) {
    gauge->Show();
    gauge->Start_();
    HoldFor(1.5, 1.0 / 60.0);
    EXPECT_NEAR(gauge->Angle(), 22.5f, 1e-3);
    EXPECT_NEAR(gauge->arrowRotate->rotation(), 22.5f, 1e-3);
    // The fill is the angle's share of 90 degrees: 22.5 / 90 = 0.25.
    EXPECT_NEAR(gauge->frontLine->fillAmount, 0.25f, 1e-5);
    HoldFor(0.1, 1.0 / 60.0);
    EXPECT_LT(gauge->Angle(), 22.5f);  // past the top at 1 s, on the way down
}

TEST_F(AnglemeterFixture, KeepsSwingingWhileGameTimeStandsStill) {
    gauge->Show();
    gauge->Start_();
    // With scaled time the angle would stay at 0; half a second of unscaled time gives 0.5 * 45 =
    // 22.5.
    engine.time().timeScale = 0.0f;
    HoldFor(0.5);
    EXPECT_NEAR(gauge->Angle(), 22.5f, 1e-3);
}

TEST_F(AnglemeterFixture, StopHoldsTheAngleAndStartSwingsAgainFromZero) {
    gauge->Hold();  // not started: nothing moves
    EXPECT_EQ(gauge->Angle(), 0.0f);
    gauge->Show();
    gauge->Start_();
    HoldFor(0.4);
    const float stopped = gauge->Angle();
    gauge->Stop_();
    HoldFor(0.5);
    EXPECT_FALSE(gauge->IsStart());
    EXPECT_EQ(gauge->Angle(), stopped);
    gauge->Start_();
    EXPECT_EQ(gauge->Angle(), 0.0f);
    HoldFor(0.2);
    EXPECT_NEAR(gauge->Angle(), 9.0f, 1e-3);
}

TEST_F(AnglemeterFixture, TheLabelShowsWholeDegrees) {
    // 74.5 pins down the halves: they round up to 75, where rounding to even would give 74.
    for (const auto& [angle, label] : {std::pair{44.6f, "45°"}, {14.4f, "14°"}, {0.0f, "0°"}, {74.5f, "75°"}})
        EXPECT_EQ(AngleLabel(angle), label) << angle;
    gauge->Show();
    gauge->Start_();
    HoldFor(0.2);
    EXPECT_EQ(gauge->angleTMP->text, "9°");  // 9 after 0.2 s at 45 degrees a second
}

TEST_F(AnglemeterFixture, ResetGoesBackToZeroAndHides) {
    gauge->Show();
    gauge->Start_();
    // Moves the gauge off zero first, so the zeros checked below come from the reset.
    HoldFor(0.5);
    gauge->Reset_();
    EXPECT_EQ(gauge->Angle(), 0.0f);
    EXPECT_EQ(gauge->angleTMP->text, "0°");
    EXPECT_EQ(gauge->frontLine->fillAmount, 0.0f);
    EXPECT_NEAR(gauge->arrowRotate->rotation(), 0.0f, 1e-4);
    EXPECT_FALSE(gauge->gameObject().activeSelf());
    EXPECT_TRUE(gauge->IsStart());  // reset leaves the swing flag alone
}

} // namespace
} // namespace gf
