// The gear-shift gauge: judgements against the bands, the automatic shift, the first-training
// threshold, perfect counting, random bands and the labels. Built from the real gauge content.
#include "content/speedometer_content.h"
#include "driving/speedometer.h"
#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gf {
namespace {

// Drives one gauge by hand and reads back its public state: a test sets the band fills and the
// needle angle, calls a judging or stepping method, then checks the zone, texts, angle or effects.
// The needle sweeps from 0° to 90°, and the share still ahead of it, 1 - angle / 90, is what the
// band fills are measured against. GoogleTest builds a new fixture for each test, so engine, gauge
// and perfect count are never carried from one test to the next. Reset_ also hides the gauge, so
// the tests that need it on screen call Show after it.
struct GaugeFixture : ::testing::Test {
    Engine engine{EngineConfig{.seed = 11}};
    // Must stay declared below engine: members are initialised in declaration order, and the gauge
    // is built inside that engine.
    Speedometer& gauge = BuildSpeedometer(engine);

    void Bands(float red, float green) {
        gauge.redLine->SetFillAmount(red);
        gauge.greenLine->SetFillAmount(green);
    }
    std::string GearText() const { return gauge.gearTMP->text; }
    std::string SpeedText() const { return gauge.milesPerHourTMP->text; }
    // Runs physics-step needle advances until the automatic shift asks for a gear; returns the steps.
    int StepsUntilAutoShift(int limit = 2000) {
        // Counts from 1, so the result is the number of WorkOn calls made, including the one that
        // triggered the shift.
        for (int i = 1; i <= limit; ++i) {
            gauge.WorkOn(0.0f);
            if (gauge.AutoNextGear()) return i;
        }
        // No shift within the limit; a caller's lower bound on the steps then fails.
        return -1;
    }
};

TEST_F(GaugeFixture, JudgesTheNeedleAgainstTheBandsWithStrictEdges) {
    struct Case {
        const char* name;
        float angle, red, green;  // at 45° the remaining fraction is exactly 0.5
        SpeedometerZone zone;
    };
    // Red is tested ahead of green, and a band counts only when the remaining fraction is strictly
    // below its fill. At 45° that fraction is 0.5: a green fill of 0.5 still gives yellow and 0.55
    // gives green, while a red fill of 0.5001 gives red although green covers the needle too. At
    // 81° about 0.1 remains, well inside a red fill of 0.3.
    const Case cases[] = {
        {"needle at rest", 0.0f, 0.425f, 0.51f, SpeedometerZone::Yellow},
        {"before the green band", 30.0f, 0.3f, 0.36f, SpeedometerZone::Yellow},
        {"exactly on the green edge", 45.0f, 0.45f, 0.5f, SpeedometerZone::Yellow},
        {"inside the green band", 45.0f, 0.45f, 0.55f, SpeedometerZone::Green},
        {"exactly on the red edge", 45.0f, 0.5f, 0.56f, SpeedometerZone::Green},
        {"just inside the red band", 45.0f, 0.5001f, 0.56f, SpeedometerZone::Red},
        {"deep in the red band", 81.0f, 0.3f, 0.36f, SpeedometerZone::Red},
        {"top gear has no green band", 45.0f, 0.45f, 0.0f, SpeedometerZone::Yellow},
        {"top gear, red band stays", 81.0f, 0.3f, 0.0f, SpeedometerZone::Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the perfect count left by the previous case; without it the expected 1 or 0 below
        // would be a running total.
        gauge.Reset_();
        Bands(c.red, c.green);
        gauge.SetAngle(c.angle);
        EXPECT_EQ(gauge.ReturnZone(), c.zone);
        // The burst takes the colour of the judging band.
        const Color expected = c.zone == SpeedometerZone::Red     ? gauge.redLine->color
                               : c.zone == SpeedometerZone::Green ? gauge.greenLine->color
                                                                  : gauge.yellowColor;
        EXPECT_EQ(gauge.circleEFX->main.startColor, expected);
        EXPECT_TRUE(gauge.circleEFX->isPlaying());
        EXPECT_EQ(gauge.CountPerfect(), c.zone == SpeedometerZone::Green ? 1 : 0);
    }
}

TEST_F(GaugeFixture, BandColoursDifferInBrightnessNotOnlyInHue) {
    // The weights sum to 1 and green counts most, so with channels from 0 to 1 a gap of 0.4 is two
    // fifths of the way from black to white.
    auto luma = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const Color green = gauge.greenLine->color, red = gauge.redLine->color, yellow = gauge.yellowColor;
    EXPECT_GT(luma(green), luma(red) + 0.4f);
    EXPECT_GT(luma(yellow), luma(red) + 0.4f);
    // Each band has its own picture: solid with a rim for green, hatched for red.
    EXPECT_EQ(gauge.greenLine->sprite.name(), kGreenBandSprite);
    EXPECT_EQ(gauge.redLine->sprite.name(), kRedBandSprite);
    // Green is drawn beneath red: it comes first among the gauge's children.
    const auto& kids = gauge.transform().children();
    // Gives the index of an image's transform in the child list, so a smaller result means an
    // earlier child.
    const auto at = [&](const Image* img) { return std::find(kids.begin(), kids.end(), &img->transform()) - kids.begin(); };
    EXPECT_LT(at(gauge.greenLine.get()), at(gauge.redLine.get()));
}

TEST_F(GaugeFixture, ThreeGreenShiftsMakeThePerfectMatchUntilReset) {
    gauge.Reset_();
    auto shift = [&](float angle) {
        Bands(0.45f, 0.55f);
        gauge.SetAngle(angle);
        return gauge.ReturnZone();
    };
    EXPECT_EQ(shift(45.0f), SpeedometerZone::Green);
    EXPECT_EQ(shift(45.0f), SpeedometerZone::Green);
    // With 45% of the sweep as red and 55% as green, 10° leaves about 0.89 and is yellow. It
    // neither adds to the two greens nor clears them, so the next green is the third.
    EXPECT_EQ(shift(10.0f), SpeedometerZone::Yellow);
    EXPECT_FALSE(gauge.IsPerfect());
    EXPECT_EQ(shift(45.0f), SpeedometerZone::Green);
    EXPECT_TRUE(gauge.IsPerfect());
    EXPECT_EQ(shift(85.0f), SpeedometerZone::Red);
    EXPECT_TRUE(gauge.IsPerfect());  // later judgements do not take it back
    gauge.Reset_();
    EXPECT_FALSE(gauge.IsPerfect());
    EXPECT_EQ(gauge.CountPerfect(), 0);
}

TEST_F(GaugeFixture, AutomaticShiftFiresPastTheRedEdgeAndTrainingOpensBeforeIt) {
    auto& gm = engine.scene().CreateObject("gm").AddComponent<GameManager>();
    ASSERT_EQ(GameManager::Instance, &gm);
    gm.firstTraining = true;
    gauge.Reset_();
    Bands(0.3f, 0.36f);
    float before = 0.0f;
    bool trainingSeen = false;
    // WorkOn is called directly, so the needle keeps moving after the training has set timeScale
    // to 0. Each step closes 1.5% of the gap to 90°, which puts the shift at about step 107, far
    // below the limit.
    for (int i = 0; i < 2000; ++i) {
        before = gauge.Angle();
        gauge.WorkOn(0.0f);
        const bool shift = gauge.AutoNextGear();
        // The time scale stays at 0 once the training opens, so the flag keeps the angle checks to
        // the first step that shows it.
        if (!trainingSeen && engine.time().timeScale == 0.0f) {
            trainingSeen = true;
            // The first step past 58.5° (1 - 58.5/90 = 0.35 = red - 0.1 + 0.15) opens it.
            EXPECT_GT(gauge.Angle(), 58.5f);
            EXPECT_LE(before, 58.5f);
        }
        // Leaving here keeps `before` at the angle ahead of the shifting step, which the last
        // check relies on.
        if (shift) break;
    }
    EXPECT_TRUE(trainingSeen);
    // The shift itself: the first step past 72°, 0.1 of the sweep into the red band.
    EXPECT_GT(gauge.Angle(), 72.0f);
    EXPECT_LE(before, 72.0f);
}

TEST_F(GaugeFixture, GreenShiftPlaysThePerfectAnimation) {
    gauge.Reset_();
    gauge.Show();
    engine.Frame(1.0 / 60.0);
    auto* animator = gauge.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // PERFECT! is called out over the road, away from the gauge, by its own animator.
    Transform* callout = gauge.transform().parent()->Find("ShiftCallout");
    ASSERT_NE(callout, nullptr);
    Transform* label = callout->Find("PerfectLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->gameObject().activeSelf());
    Bands(0.45f, 0.55f);
    gauge.SetAngle(10.0f);
    gauge.ReturnZone();  // yellow: no animation
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(animator->IsPlaying("perfect"));
    gauge.SetAngle(45.0f);
    gauge.ReturnZone();
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(animator->IsPlaying("perfect"));
    EXPECT_TRUE(label->gameObject().activeSelf());
    // Ninety frames make 1.5 s, by which time the label must be hidden again.
    for (int i = 0; i < 90; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(label->gameObject().activeSelf());
}

TEST_F(GaugeFixture, NeedleClosesAFixedShareOfTheGapEachStep) {
    gauge.Reset_();
    gauge.SetAngle(10.0f);
    gauge.WorkOn(57.4f);
    // The gap to 90° is 80°, so one step adds 1.2° and ends at 11.2°. The speed passed to WorkOn
    // changes only the text, not the size of the step.
    EXPECT_FLOAT_EQ(gauge.Angle(), 10.0f + 80.0f * 0.015f);
    EXPECT_NEAR(gauge.arrowRotate->rotation(), -gauge.Angle(), 1e-3f);  // clockwise
    EXPECT_EQ(SpeedText(), "57 mph");
    // Without a training, the needle at rest with the red band at its widest needs about 1.4 s of steps.
    Bands(0.425f, 0.47f);
    gauge.SetAngle(0.0f);
    const int steps = StepsUntilAutoShift();
    // The shift needs the remaining fraction below 0.425 - 0.1 = 0.325. Each step multiplies it by
    // 0.985, which gets there at about step 75.
    EXPECT_GT(steps, 60);
    EXPECT_LT(steps, 80);
}

TEST_F(GaugeFixture, ResetRestoresTheGaugeBeforeAMatch) {
    gauge.Show();
    // Every value checked below is first moved away from its reset state, so a Reset_ that skipped
    // one would show.
    gauge.SetAngle(70.0f);
    gauge.UpdateGearText(3, false);
    gauge.UpdateSpeedText(88.0f);
    gauge.Reset_();
    EXPECT_FLOAT_EQ(gauge.Angle(), 0.0f);
    EXPECT_EQ(GearText(), "0");
    EXPECT_EQ(SpeedText(), "0 mph");
    EXPECT_FALSE(gauge.gameObject().activeSelf());
    EXPECT_FALSE(gauge.IsPerfect());
    EXPECT_NEAR(gauge.arrowRotate->rotation(), 0.0f, 1e-4f);
}

TEST_F(GaugeFixture, RandomBandsAndNeedleRestartStayInTheirRanges) {
    for (int i = 0; i < 500; ++i) {
        gauge.SetRandomZones();
        const float red = gauge.redLine->fillAmount, green = gauge.greenLine->fillAmount;
        ASSERT_GE(red, 0.225f);
        ASSERT_LE(red, 0.425f);
        // The tolerance absorbs float rounding in the subtraction; the red fill is compared
        // directly and needs none.
        ASSERT_GE(green - red, 0.04f - 1e-5f);
        ASSERT_LE(green - red, 0.085f + 1e-5f);
        gauge.NextGear(false);
        ASSERT_GE(gauge.Angle(), 0.0f);
        ASSERT_LE(gauge.Angle(), 15.0f);
        // An ordinary gear change restarts the needle but must leave the green band as it was
        // drawn.
        ASSERT_FLOAT_EQ(gauge.greenLine->fillAmount, green);
    }
    // The flag marks the top gear: there is no later shift to time, so green is emptied while red
    // stays.
    gauge.NextGear(true);
    EXPECT_EQ(gauge.greenLine->fillAmount, 0.0f);
    EXPECT_GT(gauge.redLine->fillAmount, 0.0f);
}

TEST_F(GaugeFixture, LabelsShowGearMaxAndWholeSpeeds) {
    const std::pair<int, bool> gears[] = {{0, false}, {2, false}, {3, false}, {4, true}};
    const char* gearTexts[] = {"0", "2", "3", "MAX"};
    for (int i = 0; i < 4; ++i) {
        gauge.UpdateGearText(gears[i].first, gears[i].second);
        EXPECT_EQ(GearText(), gearTexts[i]);
    }
    // Speeds round to the nearest whole number, also below zero: 57.5 gives 58 and -3.6 gives -4.
    // The -0.2 case guards against a text of "-0 mph".
    const std::pair<float, const char*> speeds[] = {{0.0f, "0 mph"}, {57.4f, "57 mph"}, {57.5f, "58 mph"},
                                                   {123.9f, "124 mph"}, {-3.6f, "-4 mph"}, {-0.2f, "0 mph"}};
    for (const auto& [value, text] : speeds) {
        gauge.UpdateSpeedText(value);
        EXPECT_EQ(SpeedText(), text) << value;
    }
}

TEST_F(GaugeFixture, BurstIsPlacedAtTheNeedleTip) {
    gauge.Reset_();
    gauge.Show();
    gauge.SetAngle(45.0f);
    // The arrow has to be turned to the new angle before the burst is placed, since the burst
    // takes its position from the needle tip.
    gauge.UpdateArrow();
    gauge.SetAndPlayCircleEFX(Colors::White);
    auto* burstRect = gauge.circleEFX->GetComponent<RectTransform>();
    const glm::vec2 tip = gauge.arrowChildRect->canvasPosition();
    EXPECT_NEAR(burstRect->canvasPosition().x, tip.x, 0.01f);
    EXPECT_NEAR(burstRect->canvasPosition().y, tip.y, 0.01f);
    // At 45° the tip lies up and to the right of the dial's centre.
    const glm::vec2 centre = gauge.arrowRotate->canvasPosition();
    // The margin of 100 canvas units proves that the needle really turned, as a tip left straight
    // above or beside the centre would fail one of the two checks.
    EXPECT_GT(tip.x, centre.x + 100.0f);
    EXPECT_GT(tip.y, centre.y + 100.0f);
}

} // namespace
} // namespace gf
