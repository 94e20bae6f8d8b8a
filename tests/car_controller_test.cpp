// The player's car under real Bullet: pushes per judgement, the perfect bonus, the automatic shifts,
// the barrier stop with its single callback, the reset, and the tuning of a whole car phase.
#include "driving_track.h"

#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace gf {
namespace {

using test::CarOnTrack;
using test::Timing;

float ForwardVelocity(CarController& car) { return car.Body()->velocity().z; }

// Sets the needle inside the band of `zone` and shifts; returns the change of forward velocity over
// the next physics step, less what the motor alone adds in one step.
float ShiftGain(CarOnTrack& t, SpeedometerZone zone) {
    Speedometer& g = *t.gauge;
    const float red = g.redLine->fillAmount, green = g.greenLine->fillAmount;
    const float r = zone == SpeedometerZone::Red ? red * 0.5f : zone == SpeedometerZone::Green ? (red + green) * 0.5f : 0.9f;
    auto stepGain = [&] {
        const float before = ForwardVelocity(*t.car);
        const int steps = t.engine.time().physicsStepCount();
        while (t.engine.time().physicsStepCount() == steps) t.engine.Frame(1.0 / 60.0);
        return ForwardVelocity(*t.car) - before;
    };
    const float motorOnly = stepGain();
    g.SetAngle(90.0f * (1.0f - r));
    t.car->NextGear();
    return stepGain() - motorOnly;
}

TEST(CarController, PushesFollowTheJudgementAndThreeGreensEarnTheBonus) {
    struct Case {
        const char* name;
        SpeedometerZone zones[3];
        bool perfect;
        float lastGain;  // units per second added by the third shift
    };
    const Case cases[] = {
        {"three green", {SpeedometerZone::Green, SpeedometerZone::Green, SpeedometerZone::Green}, true, (300.0f + 250.0f) * 0.02f},
        {"two green, then yellow", {SpeedometerZone::Green, SpeedometerZone::Green, SpeedometerZone::Yellow}, false, 90.0f * 0.02f},
        {"yellow, then two green", {SpeedometerZone::Yellow, SpeedometerZone::Green, SpeedometerZone::Green}, false, 300.0f * 0.02f},
        {"two green, then red", {SpeedometerZone::Green, SpeedometerZone::Green, SpeedometerZone::Red}, false, 35.0f * 0.02f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarOnTrack t(0, 300.0f);
        t.car->Start_();
        t.Frames(20);
        const float firstGains[] = {ShiftGain(t, c.zones[0]), ShiftGain(t, c.zones[1])};
        const float expected[] = {90.0f, 300.0f, 35.0f};
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(firstGains[i], expected[static_cast<int>(c.zones[i])] * 0.02f, 0.35f) << i;
        EXPECT_FALSE(t.car->IsMaxGear());
        EXPECT_EQ(t.gauge->gearTMP->text, "3");
        EXPECT_NEAR(ShiftGain(t, c.zones[2]), c.lastGain, 0.35f);
        EXPECT_TRUE(t.car->IsMaxGear());
        EXPECT_EQ(t.gauge->gearTMP->text, "MAX");
        EXPECT_EQ(t.gauge->greenLine->fillAmount, 0.0f);
        EXPECT_EQ(t.car->firePS->isPlaying(), c.perfect);
        EXPECT_EQ(t.car->windPS->isPlaying(), c.perfect);
        EXPECT_EQ(SimpleCameraController::Instance->isPerfect(), c.perfect);
    }
}

TEST(CarController, LeftAloneItShiftsThreeTimesInTheRedAndStopsAtTheBarrierOnce) {
    CarOnTrack t(0, 80.0f);
    EXPECT_TRUE(t.car->Body()->isKinematic());
    EXPECT_FALSE(t.gauge->gameObject().activeSelf());
    const auto r = t.Drive(Timing::Idle);
    ASSERT_EQ(r.stops, 1);
    ASSERT_EQ(r.zones.size(), 3u);
    for (auto z : r.zones) EXPECT_EQ(z, SpeedometerZone::Red);
    EXPECT_TRUE(t.car->IsMaxGear());
    EXPECT_TRUE(t.car->IsWall());
    EXPECT_FALSE(t.car->IsStart());
    EXPECT_FALSE(t.car->Body()->isKinematic());  // it coasts on
    EXPECT_FALSE(t.gauge->gameObject().activeSelf());
    EXPECT_FALSE(t.car->smokePS->isEmitting());
    EXPECT_TRUE(t.car->wheelTrailPS->isPlaying());
    EXPECT_EQ(t.car->front_Left_Wheel_Collider->motorTorque, 0.0f);
    EXPECT_NEAR(r.stopZ, 80.0f, 4.0f);

    // A second barrier further on: the stopped car coasts into it and nothing happens.
    const float z = t.car->transform().position().z;
    test::AddStop(t.engine, z + 2.0f);
    t.Frames(120);
    EXPECT_GT(t.car->transform().position().z, z + 2.5f);
    EXPECT_EQ(t.result.stops, 1);

    // Needle at the top gear keeps creeping towards 90° while driving; here it is hidden and still.
    EXPECT_TRUE(t.car->IsWall());
}

TEST(CarController, StopWhileParkedDoesNothingAndResetReturnsToTheCreationPose) {
    CarOnTrack t(9, 300.0f);
    const glm::vec3 created = t.car->StartPos();
    // A barrier dropped onto the parked car.
    test::AddStop(t.engine, created.z);
    t.Frames(30);
    EXPECT_EQ(t.result.stops, 0);
    EXPECT_FALSE(t.car->IsWall());

    t.car->NewStartPosition(4.0f);
    EXPECT_FLOAT_EQ(t.car->transform().position().x, 4.0f);
    EXPECT_FLOAT_EQ(t.car->transform().position().z, created.z);
    t.car->Start_();
    t.Frames(90);
    EXPECT_GT(t.car->transform().position().z, created.z + 2.0f);
    EXPECT_GT(t.car->Speed(), 1.0f);
    t.car->Reset_();
    t.Frames(2);
    EXPECT_NEAR(glm::distance(t.car->transform().position(), created), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(t.car->Body()->velocity()), 0.0f, 1e-4f);
    EXPECT_TRUE(t.car->Body()->isKinematic());
    EXPECT_EQ(t.car->Gear(), 0);
    EXPECT_FALSE(t.car->IsStart());
    EXPECT_EQ(t.car->Speed(), 0.0f);
    EXPECT_EQ(t.gauge->gearTMP->text, "0");
}

TEST(CarController, AParkedCarIdlesOnTheDecorativeClockAndHoldsStillAtRest) {
    CarOnTrack t(9, 300.0f);
    auto pose = [&] { return std::pair(t.car->body->localPosition(), t.car->body->localEulerAngles()); };
    const auto before = pose();
    t.Frames(6);
    EXPECT_NE(pose(), before);  // idling
    // At rest: the shell holds its pose and the puffs stop, while the game's clock runs on.
    t.engine.time().ambience = 0.0f;
    t.Frames(1);
    const auto held = pose();
    t.Frames(300);
    EXPECT_EQ(pose(), held);
    EXPECT_EQ(t.car->smokePS->particleCount(), 0);
    // Woken: idling and puffing again at once.
    t.engine.time().ambience = 1.0f;
    t.Frames(30);
    EXPECT_NE(pose(), held);
    EXPECT_GT(t.car->smokePS->particleCount(), 0);
}

TEST(CarController, TopGearNeedleCreepsWithoutFurtherShifts) {
    CarOnTrack t(0, 300.0f);
    t.car->Start_();
    for (int i = 0; i < 3; ++i) t.car->NextGear();
    ASSERT_TRUE(t.car->IsMaxGear());
    float last = t.gauge->Angle();
    for (int i = 0; i < 200; ++i) {
        t.engine.Frame(1.0 / 60.0);
        ASSERT_GE(t.gauge->Angle(), last);
        last = t.gauge->Angle();
    }
    EXPECT_GT(last, 80.0f);
    EXPECT_EQ(t.car->Gear(), 4);
    EXPECT_EQ(t.gauge->gearTMP->text, "MAX");
}

// Time from the start of driving to the barrier, for every car and way of shifting, with barriers 60,
// 80 and 100 units down the lane. Ordinary play (early, late or no taps) takes 5–9 s; three green
// shifts are clearly faster than three yellow ones.
TEST(CarTuning, OrdinaryPlayTakesFiveToNineSecondsAndGreenIsClearlyFaster) {
    const Timing timings[] = {Timing::Green, Timing::Yellow, Timing::Hasty, Timing::Idle};
    const float barriers[] = {60.0f, 80.0f, 100.0f};
    double lo[3][4], hi[3][4];
    int idleBeforeThirdShift = 0;
    for (auto& row : lo) std::fill(std::begin(row), std::end(row), 99.0);
    for (auto& row : hi) std::fill(std::begin(row), std::end(row), 0.0);
    for (int car = 0; car < kPlayerCarCount; ++car) {
        for (int b = 0; b < 3; ++b) {
            // Every car at 80 units; the near and far barriers with every fourth car, all tiers among them.
            if (b != 1 && car % 4 != 0) continue;
            double times[4];
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(std::string("car ") + std::to_string(car) + ", " + test::TimingName(timings[k]) + ", barrier " +
                             std::to_string(static_cast<int>(barriers[b])));
                CarOnTrack t(car, barriers[b], 100u + static_cast<uint32_t>(car));
                const auto r = t.Drive(timings[k]);
                ASSERT_EQ(r.stops, 1);
                // Left alone, a car can meet a near barrier before the gauge's third shift.
                if (timings[k] == Timing::Idle && r.zones.size() == 2u) ++idleBeforeThirdShift;
                else ASSERT_EQ(r.zones.size(), 3u);
                const SpeedometerZone expected = timings[k] == Timing::Green  ? SpeedometerZone::Green
                                                 : timings[k] == Timing::Idle ? SpeedometerZone::Red
                                                                              : SpeedometerZone::Yellow;
                for (auto z : r.zones) EXPECT_EQ(z, expected);
                times[k] = r.stopSeconds;
                lo[b][k] = std::min(lo[b][k], r.stopSeconds);
                hi[b][k] = std::max(hi[b][k], r.stopSeconds);
                if (timings[k] != Timing::Green) {
                    EXPECT_GE(r.stopSeconds, 5.0);
                    EXPECT_LE(r.stopSeconds, 9.0);
                }
            }
            EXPECT_LT(times[0], times[1] - 0.75) << "car " << car << ", barrier " << barriers[b];
        }
    }
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 4; ++k)
            std::printf("barrier %3.0f  %-6s %.2f .. %.2f s\n", barriers[b], test::TimingName(timings[k]), lo[b][k], hi[b][k]);
    std::printf("left alone, %d runs met the barrier before the third shift\n", idleBeforeThirdShift);
}

} // namespace
} // namespace gf
