// Which frames a window shows: every frame in a match and for a while after the player or the window
// woke it, every other frame of a calm 30-per-second screen, a few a second once such a screen has
// come to rest, and every frame of a measured run.
#include "platform/window/picture_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace gf {
namespace {

// The pictures among `frames` frames at `fps`, from host time `start`.
std::string Shown(PictureRate& rate, int fps, double start, int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) out += rate.Draw(start + i / static_cast<double>(fps), fps) ? 'x' : '.';
    return out;
}

TEST(PictureRate, CalmScreensShowHalfTheirFramesAndWakeToEveryFrame) {
    const double calm = PictureRate::kLivelySeconds + 1.0;
    PictureRate rate;
    // A fresh screen is lively, then settles to every other frame.
    EXPECT_EQ(Shown(rate, 30, 0.0, 4), "xxxx");
    EXPECT_EQ(Shown(rate, 30, calm, 6), ".x.x.x");
    // A touch brings every frame back, from the very next one, for the lively span.
    rate.Wake(calm + 1.0);
    EXPECT_EQ(Shown(rate, 30, calm + 1.0, 4), "xxxx");
    EXPECT_EQ(Shown(rate, 30, calm + 1.0 + PictureRate::kLivelySeconds + 0.01, 4), ".x.x");
    // A wake never shortens a later one.
    rate.Wake(100.0);
    rate.Wake(99.0);
    EXPECT_EQ(Shown(rate, 30, 100.0 + PictureRate::kLivelySeconds - 0.5, 3), "xxx");
}

TEST(PictureRate, MatchesNewScreensAndMeasuredRunsShowEveryFrame) {
    struct Case {
        const char* what;
        int fps;
        bool always;
        const char* shown;
    };
    const Case cases[] = {
        {"a match at 60", 60, false, "xxxxxx"},
        {"a calm menu at 30", 30, false, ".x.x.x"},
        {"a screen at 15", 15, false, "xxxxxx"},
        {"no target rate", 0, false, "xxxxxx"},
        {"a measured run", 30, true, "xxxxxx"},
    };
    for (const Case& c : cases) {
        PictureRate rate;
        rate.always = c.always;
        Shown(rate, c.fps, 0.0, 2);
        EXPECT_EQ(Shown(rate, c.fps, 60.0, 6), c.shown) << c.what;
    }
    // The menu's rate coming back after a match is a new screen: lively again.
    PictureRate rate;
    Shown(rate, 30, 0.0, 1);
    Shown(rate, 60, 20.0, 10);
    EXPECT_EQ(Shown(rate, 30, 40.0, 4), "xxxx");
    EXPECT_EQ(Shown(rate, 30, 40.0 + PictureRate::kLivelySeconds + 0.5, 4), ".x.x");
}

TEST(PictureRate, AScreenLeftAloneComesToRestAndAnyWakeBringsItBackAtOnce) {
    const double slowFrom = PictureRate::kRestAfterSeconds;
    const double still = slowFrom + PictureRate::kEaseSeconds;
    const double rest = still + PictureRate::kSettleSeconds;
    PictureRate rate;
    rate.settles = true;
    EXPECT_EQ(Shown(rate, 30, 0.0, 2), "xx");
    // Decorative motion runs at full pace until the screen has been left alone a while, then slows
    // smoothly to a halt; the screen stays calm while it slows and while the last puffs fade.
    EXPECT_EQ(rate.Ambience(slowFrom - 0.1, 30), 1.0f);
    const float early = rate.Ambience(slowFrom + 0.3, 30), late = rate.Ambience(still - 0.3, 30);
    EXPECT_LT(early, 1.0f);
    EXPECT_GT(late, 0.0f);
    EXPECT_GT(early, late);
    EXPECT_EQ(rate.Ambience(still, 30), 0.0f);
    EXPECT_EQ(Shown(rate, 30, rest - 1.0, 6), ".x.x.x");
    // At rest two pictures a second show the still screen.
    const std::string atRest = Shown(rate, 30, rest + 0.1, 60);
    EXPECT_EQ(std::count(atRest.begin(), atRest.end(), 'x'), 2 * PictureRate::kRestPictures) << atRest;
    // A touch: full motion and every frame from the very next one.
    rate.Wake(rest + 5.0);
    EXPECT_EQ(rate.Ambience(rest + 5.0, 30), 1.0f);
    EXPECT_EQ(Shown(rate, 30, rest + 5.0, 4), "xxxx");
    // Something that keeps moving on its own (an open name field's caret) holds off the rest, not
    // the calm.
    const double held = rest + 5.0 + PictureRate::kLivelySeconds + 1.0;
    rate.Hold(held);
    EXPECT_EQ(Shown(rate, 30, held, 4), ".x.x");
    EXPECT_EQ(rate.Ambience(held + PictureRate::kRestAfterSeconds - 0.1, 30), 1.0f);
}

TEST(PictureRate, OnlyACalmScreenOfAHostThatSettlesEverRests) {
    struct Case {
        const char* what;
        int fps;
        bool settles, always;
    };
    const Case cases[] = {
        {"a match at 60", 60, true, false},
        {"a measured run", 30, true, true},
        {"a host that keeps the decorative clock running", 30, false, false},
    };
    const double late = PictureRate::kRestAfterSeconds + PictureRate::kEaseSeconds + PictureRate::kSettleSeconds + 10.0;
    for (const Case& c : cases) {
        PictureRate rate;
        rate.settles = c.settles;
        rate.always = c.always;
        Shown(rate, c.fps, 0.0, 2);
        EXPECT_EQ(rate.Ambience(late, c.fps), 1.0f) << c.what;
        const std::string shown = Shown(rate, c.fps, late, 30);
        EXPECT_GE(std::count(shown.begin(), shown.end(), 'x'), 15) << c.what;
    }
}

}  // namespace
}  // namespace gf
