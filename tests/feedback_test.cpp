// What a player sees at the moments that matter, through real matches: a miss called out as soon as
// the man can no longer reach the target (the match still decided by the usual rules), bowling's second
// throw announced and shown from the car, a goal celebrated.
#include "game_run_rig.h"

#include "app/autoplay.h"
#include "driving/player_controller.h"
#include "driving/simple_camera_controller.h"
#include "game/celebration.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace gf {
namespace {

using testing::GameRunRig;
using testing::SavedAt;

std::string Callout(GameRunRig& rig) { return rig.Showing("Callout") ? rig.ui().calloutTMP->text : std::string(); }

TEST(Feedback, TheManCannotReachTheTargetOncePastItOrStalledShortOfIt) {
    const glm::vec3 aim{0.0f, 2.0f, 130.0f};
    struct Case {
        const char* name;
        glm::vec3 position, velocity;
        bool golf, cannot;
    };
    const Case cases[] = {
        {"on his way", {0, 5, 120}, {0, 2, 18}, false, false},
        {"over the goal and beyond", {0, 6, 134}, {0, -3, 12}, false, true},
        {"just past the mark, falling back", {0, 1, 132}, {0, -2, -1}, false, false},
        {"stalled short of it", {1, 0.4f, 121}, {0.5f, 0, 0.2f}, false, true},
        {"short, still sliding on", {1, 0.4f, 121}, {0, 0, 3}, false, false},
        {"golf: short but rolling, a wall may turn him", {1, 0.4f, 121}, {2.5f, 0, 0.2f}, true, false},
        {"golf: short and all but at rest", {1, 0.4f, 121}, {0.4f, 0, 0.1f}, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerController::CannotReach(c.position, c.velocity, aim, c.golf), c.cannot) << c.name;
}

TEST(Feedback, AMissIsCalledOutAtOnceTheCameraMovesOnAndTheLosePanelStillComesAsBefore) {
    // No shifts and no steering: this throw flies over the goal.
    GameRunRig rig("gf-missed", SavedAt(10), 1);
    rig.RunUntil(0.5);
    rig.Script("0.6 tap " + rig.At("PlayButton") + "\n");
    ASSERT_TRUE(rig.RunUntil([&] { return Callout(rig) == "MISSED"; }, 30.0));
    const double missedAt = rig.gameTime();
    EXPECT_FALSE(rig.Showing("LosePanel"));
    EXPECT_TRUE(rig.gm().MatchPlaying);
    auto& rigCams = *SimpleCameraController::Instance;
    EXPECT_TRUE(rigCams.orbitalCamEnd());
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Showing("LosePanel"); }, 60.0));
    // The man's stuck test still decides, seconds after the miss was plain.
    EXPECT_GT(rig.gameTime(), missedAt + 2.0);
}

TEST(Feedback, ABonusWheelThatPaysIsNeverCalledAMiss) {
    GameRunRig rig("gf-wheel-miss", SavedAt(3), 1);
    rig.RunUntil(0.5);
    UI& ui = rig.ui();
    struct Case {
        const char* name;
        bool missFirst;
        const char* reward;
        bool missedShown;
    };
    const Case cases[] = {
        {"paid, then flew on past the wheel", false, "REWARD\n+20 COINS", false},
        {"called a miss, then dropped into a sector", true, "REWARD\nCHEST", false},
        {"a new match clears the wheel", false, "", true},
    };
    for (const Case& c : cases) {
        ui.HideCallout();
        if (c.missFirst) ui.PlayerMissed();
        ui.UpdateRewardSpin(c.reward);
        if (!c.missFirst) ui.PlayerMissed();
        rig.RunUntil(rig.gameTime() + 0.1);
        EXPECT_EQ(Callout(rig) == "MISSED", c.missedShown) << c.name;
    }
}

TEST(Feedback, BowlingsSecondThrowIsAnnouncedAndShownStraightFromTheCar) {
    // The last rack, thrown at without a shift: whether the first throw leaves pins standing, and the
    // opponents too, is the seed's luck, so the first seed that brings a second throw is watched.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        GameRunRig rig("gf-second-try", [] {
            SaveData d = SavedAt(33);
            d.gameMode = GameMode::Bowling;
            d.curLvlProgress = 11;
            *d.progress = {true, true, false, false, false};
            return d;
        }(), seed);
        rig.RunUntil(0.5);
        rig.Script("0.6 tap " + rig.At("PlayButton") + "\n");
        if (!rig.RunUntil([&] { return Callout(rig) == "SECOND TRY"; }, 40.0)) continue;
        rig.run->Frame();
        CameraBrain& brain = rig.engine->System<CameraBrain>();
        EXPECT_EQ(brain.ActiveVirtualCamera(), SimpleCameraController::Instance->camCar.get());
        EXPECT_FALSE(brain.IsBlending());  // a cut: no flight back down the track
        return;
    }
    FAIL() << "no seed brought a second throw";
}

TEST(Feedback, AGoalIsCelebrated) {
    GameRunRig rig("gf-goal", SavedAt(3), 5);
    FILE* sink = std::tmpfile();
    Autoplay& bot = StartAutoplay(*rig.engine, {.matches = 1, .miss = 0.0, .seed = 5, .out = sink});
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Showing("WinPanel") || bot.finished(); }, 40.0));
    EXPECT_EQ(rig.gm().celebration->played(), 1);
    std::fclose(sink);
}

} // namespace
} // namespace gf
