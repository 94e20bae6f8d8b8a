// Faults a player met in play, each driven through the real game by an input script: taps while the
// car waits to start, a click on a tutorial's button inside one frame, the window losing focus under a
// tutorial, and two opponents scoring one after the other.
#include "game_run_rig.h"

#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "driving/speedometer.h"
#include "flight/match_reports.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace gf {
namespace {

using testing::GameRunRig;
using testing::SavedAt;

std::string Line(double t, const std::string& what) { return std::to_string(t) + " " + what + "\n"; }

CarController& PlayerCar(GameRunRig& rig) { return *rig.gm().playerController->carController; }

TEST(PlayFaults, TapsBeforeTheCarMovesShiftNothingAndTheDriveKeepsItsThreeShifts) {
    GameRunRig rig("gf-faults-countdown", SavedAt(2));
    rig.RunUntil(0.5);
    // Play, then an eager player's taps all through the 3.25 s before the car moves.
    std::string script = Line(0.6, "tap " + rig.At("PlayButton"));
    for (double t = 1.0; t < 3.8; t += 0.4) script += Line(t, "tap 270 480");
    rig.Script(script);
    ASSERT_TRUE(rig.RunUntil([&] { return PlayerCar(rig).IsStart(); }, 6.0));
    EXPECT_EQ(PlayerCar(rig).Gear(), 1);
    EXPECT_FALSE(PlayerCar(rig).IsMaxGear());
    EXPECT_TRUE(rig.gm().playerController->carTouch);
    // The first tap past the start's lock shifts, as on any drive.
    const double t = rig.run->scriptTime() + 0.5;
    rig.Script(Line(t, "tap 270 480"));
    rig.RunUntil(t + 0.1);
    EXPECT_EQ(PlayerCar(rig).Gear(), 2);
    EXPECT_EQ(PlayerCar(rig).Speedometer()->gearTMP->text, "2");
}

struct FirstTutorial : ::testing::Test {
    GameRunRig rig{"gf-faults-tutorial", std::nullopt};
    // A fresh save: Play, then the game runs until the first tutorial panel holds it.
    void SetUp() override {
        rig.RunUntil(0.5);
        rig.Script(Line(0.6, "tap " + rig.At("PlayButton")));
        ASSERT_TRUE(rig.RunUntil([&] { return rig.Showing("TrainingPanel1"); }, 15.0));
        frozenAt = rig.gameTime();
        panelAt = rig.run->scriptTime();
        ASSERT_EQ(PlayerCar(rig).Gear(), 1);
    }
    double frozenAt = 0.0, panelAt = 0.0;
};

TEST_F(FirstTutorial, AClickInsideOneFrameClosesThePanelAndMakesOnlyItsOwnShift) {
    const std::string at = rig.At("Training1Button");
    rig.Script(Line(panelAt + 0.3, "press " + at) + Line(panelAt + 0.3, "release"));
    rig.RunUntil(panelAt + 0.4);
    EXPECT_FALSE(rig.Showing("TrainingPanel1"));
    EXPECT_FALSE(rig.gm().firstTraining);
    rig.RunUntil(frozenAt + 0.5);  // game time runs again; the needle is far from the red band yet
    EXPECT_EQ(PlayerCar(rig).Gear(), 2);
}

TEST_F(FirstTutorial, LosingAndRegainingFocusKeepsTheGameHeldUntilThePanelsButton) {
    rig.Script(Line(panelAt + 0.2, "hide") + Line(panelAt + 0.6, "show") +
                     Line(panelAt + 1.2, "tap " + rig.At("Training1Button")));
    rig.RunUntil(panelAt + 1.0);
    EXPECT_EQ(rig.engine->time().timeScale, 0.0f);
    EXPECT_TRUE(rig.Showing("TrainingPanel1"));
    EXPECT_DOUBLE_EQ(rig.gameTime(), frozenAt);
    rig.RunUntil(panelAt + 1.4);
    EXPECT_FALSE(rig.Showing("TrainingPanel1"));
    EXPECT_EQ(rig.engine->time().timeScale, 1.0f);
    EXPECT_GT(rig.gameTime(), frozenAt);
}

TEST_F(FirstTutorial, HiddenWhileThePanelIsUpAndShownAfterItsButtonRunsOn) {
    // Hidden before the button is pressed, the game stays still after it until it is shown again.
    const std::string at = rig.At("Training1Button");
    rig.Script(Line(panelAt + 0.2, "tap " + at) + Line(panelAt + 0.1, "hide") + Line(panelAt + 0.8, "show"));
    rig.RunUntil(panelAt + 0.6);
    EXPECT_FALSE(rig.Showing("TrainingPanel1"));
    EXPECT_EQ(rig.engine->time().timeScale, 0.0f);
    rig.RunUntil(panelAt + 1.0);
    EXPECT_EQ(rig.engine->time().timeScale, 1.0f);
}

} // namespace
} // namespace gf

namespace gf {
namespace {

// Passes every report on to the game manager and keeps a note of the opponents' wins.
class WinLog : public Component, public MatchReports {
public:
    MatchReports* next = nullptr;
    std::vector<int> enemyWins;
    void PlayerWin() override { next->PlayerWin(); }
    void Lose() override { next->Lose(); }
    void EnemyWin(int n) override {
        enemyWins.push_back(n);
        next->EnemyWin(n);
    }
};

// The player never shifts, so both opponents reach the goal long before his man; which seeds give
// two different scorers depends on the content, so a few are tried.
TEST(PlayFaults, ASecondOpponentScoringAfterTheFirstLeavesTheFirstWinnerNamed) {
    bool seen = false;
    for (uint32_t seed : {15u, 11u, 23u, 27u, 3u, 8u}) {
        GameRunRig rig("gf-faults-two-winners", SavedAt(3), seed);
        rig.RunUntil(0.5);
        auto& log = rig.engine->scene().CreateObject("WinLog").AddComponent<WinLog>();
        log.next = MatchReports::Instance.get();
        MatchReports::Instance = &log;
        rig.Script(Line(0.6, "tap " + rig.At("PlayButton")));
        rig.RunUntil(25.0);
        const auto second = std::find_if(log.enemyWins.begin(), log.enemyWins.end(),
                                          [&](int n) { return n != log.enemyWins.front(); });
        if (second == log.enemyWins.end()) continue;
        std::string first, name;
        Sprite flag, firstFlag;
        rig.ui().enemyLabel(log.enemyWins.front(), first, firstFlag);
        rig.ui().enemyLabel(*second, name, flag);
        ASSERT_NE(first, name);
        EXPECT_EQ(rig.ui().enemyNameWon->text, first + " WON") << "seed " << seed;
        EXPECT_EQ(rig.ui().enemyImageCountry->sprite, firstFlag);
        EXPECT_TRUE(rig.Showing("LosePanel"));
        seen = true;
        break;
    }
    EXPECT_TRUE(seen) << "no seed gave two different opponents in the goal; pick others";
}

} // namespace
} // namespace gf
