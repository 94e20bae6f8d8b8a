// Which frames a window shows: every frame in a match and for a while after the player or the window
// woke it, every other frame of a calm 30-per-second screen, and every frame of a measured run.
#include "platform/window/picture_rate.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gf
