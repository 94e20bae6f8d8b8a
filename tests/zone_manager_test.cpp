// The progress through the levels, driven through the real game manager, zone manager and screens.
#include "match_flow_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace gf {
namespace {

using testing::MatchFlowRig;
using testing::Record;

struct Moment {
    const char* what;
    int level, curLvlProgress, curCashLvl, bonusCounter;
    bool bonus;
    const char* label;
    const char* placed;
};

void Expect(const MatchFlowRig& rig, const Moment& m) {
    SCOPED_TRACE(m.what);
    const SaveData s = rig.Saved();
    EXPECT_EQ(s.level, m.level);
    EXPECT_EQ(s.curLvlProgress, m.curLvlProgress);
    EXPECT_EQ(s.gameMode, GameMode::Soccer);
    EXPECT_EQ(std::count(s.progress->begin(), s.progress->end(), true), 0);
    EXPECT_EQ(rig.zm->curCashLvl, m.curCashLvl);
    EXPECT_EQ(rig.zm->bonusCounter, m.bonusCounter);
    EXPECT_EQ(rig.zm->BonusLvl(), m.bonus);
    EXPECT_EQ(rig.Label(), m.label);
    if (std::string(m.placed) != "Bonus") EXPECT_EQ(rig.Placed(), m.placed);
    else EXPECT_EQ(rig.Placed(), "Bonus");
}

TEST(ZoneManager, FirstRunToTheBonusLevelAndBack) {
    MatchFlowRig rig("gf-zone-first");
    Expect(rig, {"start-up", 1, 1, 1, 1, false, "LEVEL 1", "Soccer #1"});
    EXPECT_FALSE(rig.Shown("Loading"));
    EXPECT_TRUE(rig.planes->activeSelf());

    rig.Win();
    rig.Continue();
    Expect(rig, {"first win", 2, 2, 2, 2, false, "LEVEL 2", "Soccer #2"});
    rig.Win();
    rig.Continue();
    Expect(rig, {"second win", 3, 3, 3, 3, false, "LEVEL 3", "Soccer #3"});
    rig.Win();
    rig.Continue();
    Expect(rig, {"third win", 4, 4, 4, 4, true, "BONUS", "Bonus"});

    // The bonus level ends when the man comes to rest: no lose panel, the continue button instead.
    rig.Lose();
    EXPECT_FALSE(rig.Shown("LosePanel"));
    EXPECT_TRUE(rig.Shown("ContinueFromBonus"));
    rig.ContinueFromBonus();
    EXPECT_FALSE(rig.Shown("ContinueFromBonus"));
    Expect(rig, {"bonus over", 4, 4, 4, 1, false, "LEVEL 4", "Soccer #4"});

    // The sport bar is prepared at once and shown 4.75 s after each win, filling towards p = 2, 3, 4.
    ASSERT_EQ(rig.map->calculated.size(), 3u);
    ASSERT_EQ(rig.map->shown.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.map->calculated[i].progress, i + 2);
        EXPECT_EQ(rig.map->calculated[i].maxLvl, 11);
        EXPECT_FALSE(rig.map->calculated[i].passed);
        EXPECT_NEAR(rig.map->shown[i] - rig.map->calculated[i].time, 4.75, 0.05);
    }
    EXPECT_EQ(rig.bar->slots, (std::vector<int>{2, 3, 4, 1}));
}

TEST(ZoneManager, LostMatchChangesNothingAndRetryPlacesTheSameLevel) {
    MatchFlowRig rig("gf-zone-lose");
    rig.Win();
    rig.Continue();
    rig.Lose();
    EXPECT_TRUE(rig.Shown("LosePanel"));
    rig.Retry();
    EXPECT_FALSE(rig.Shown("LosePanel"));
    EXPECT_TRUE(rig.Shown("MainMenu"));
    Expect(rig, {"after retry", 2, 2, 2, 2, false, "LEVEL 2", "Soccer #2"});
}

TEST(ZoneManager, RestartContinuesTheFirstUnfinishedSportAtItsSavedPosition) {
    // Last played from the map: basketball. Soccer is finished, so basketball is the one to continue.
    MatchFlowRig rig("gf-zone-restart", Record(30, 6, GameMode::Golf, {true, false, false, false, false}));
    EXPECT_EQ(rig.Placed(), "BasketBall #6");
    EXPECT_EQ(rig.zm->curCashLvl, 6);
    EXPECT_EQ(GameManager::gameMode, GameMode::BasketBall);
    EXPECT_EQ(rig.Label(), "LEVEL 30");
}

TEST(ZoneManager, WinningTheLastLevelOfASportMovesToTheNext) {
    MatchFlowRig rig("gf-zone-endsport", Record(11, 11, GameMode::Soccer, {false, false, false, false, false}));
    ASSERT_EQ(rig.Placed(), "Soccer #11");
    rig.Win();
    const SaveData s = rig.Saved();
    EXPECT_EQ(s.curLvlProgress, 1);
    EXPECT_TRUE((*s.progress)[0]);
    EXPECT_EQ(s.gameMode, GameMode::BasketBall);
    EXPECT_EQ(s.level, 12);
    ASSERT_EQ(rig.map->calculated.size(), 1u);
    EXPECT_EQ(rig.map->calculated[0].progress, 1);
    EXPECT_TRUE(rig.map->calculated[0].passed);
    rig.Continue();
    EXPECT_EQ(rig.Placed(), "BasketBall #1");
    EXPECT_EQ(rig.zm->curCashLvl, 1);
}

TEST(ZoneManager, WinningTheLastGolfLevelShowsNoBarAndWrapsToSoccerInOrder) {
    MatchFlowRig rig("gf-zone-endgolf", Record(55, 11, GameMode::Golf, {true, true, true, true, false}));
    ASSERT_EQ(rig.Placed(), "Golf #11");
    rig.Win();
    const SaveData s = rig.Saved();
    EXPECT_TRUE((*s.progress)[4]);
    EXPECT_EQ(s.gameMode, GameMode::Soccer);
    EXPECT_TRUE(rig.map->calculated.empty());
    EXPECT_TRUE(rig.map->shown.empty());
    rig.Continue();
    // Never shuffled since start-up: the pass runs 1, 2, ...
    EXPECT_EQ(rig.Placed(), "Soccer #1");
    EXPECT_TRUE(rig.planes->activeSelf());
}

// All sports finished: the saved sport is replayed as a shuffled pass; the bonus level interleaves.
TEST(ZoneManager, ShuffledPassHoldsEachLevelOnceAndRetryReplaysTheLostOne) {
    MatchFlowRig rig("gf-zone-shuffle", Record(70, 1, GameMode::SwimmingPool, {true, true, true, true, true}));
    const std::array<int, 11> order = rig.zm->randomNumbers;
    std::vector<int> played;
    bool retried = false;
    for (int pos = 1; pos <= 11; ++pos) {
        SCOPED_TRACE(pos);
        if (rig.zm->BonusLvl()) {
            EXPECT_EQ(rig.Placed(), "Bonus");
            rig.Lose();
            rig.ContinueFromBonus();
        }
        EXPECT_EQ(rig.zm->curCashLvl, pos);
        const std::string expected = "SwimmingPool #" + std::to_string(order[static_cast<size_t>(pos - 1)]);
        EXPECT_EQ(rig.Placed(), expected);
        // The swimming pool hides the centre planes.
        EXPECT_FALSE(rig.planes->activeSelf());
        if (!retried && order[static_cast<size_t>(pos - 1)] != pos) {
            // Lose a level whose number differs from its position: Retry must replay the lost level.
            rig.Lose();
            rig.Retry();
            EXPECT_EQ(rig.Placed(), expected);
            EXPECT_EQ(rig.zm->curCashLvl, pos);
            retried = true;
        }
        played.push_back(std::stoi(rig.Placed().substr(rig.Placed().find('#') + 1)));
        rig.Win();
        rig.Continue();
    }
    EXPECT_TRUE(retried) << "the shuffle left every level in place";
    std::vector<int> sorted = played;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Eleven wins later the next sport follows at position 1, its saved position untouched.
    if (rig.zm->BonusLvl()) {
        rig.Lose();
        rig.ContinueFromBonus();
    }
    EXPECT_EQ(rig.Placed(), "Golf #" + std::to_string(order[0]));
    EXPECT_EQ(rig.Saved().curLvlProgress, 1);
    EXPECT_EQ(rig.Saved().gameMode, GameMode::Golf);
    EXPECT_EQ(rig.Saved().level, 81);
}

TEST(ZoneManager, RestartWithAllSportsFinishedShufflesTheSavedSport) {
    std::set<std::vector<int>> orders;
    for (uint32_t seed : {1u, 2u, 3u}) {
        MatchFlowRig rig("gf-zone-restart-all", Record(90, 1, GameMode::BasketBall, {true, true, true, true, true}), seed);
        std::vector<int> order(rig.zm->randomNumbers.begin(), rig.zm->randomNumbers.end());
        EXPECT_EQ(rig.Placed(), "BasketBall #" + std::to_string(order[0]));
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST(ZoneManager, TheLevelNumberStopsAtTheTopAndASavedPositionOutsideTheSportIsFitted) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (const int32_t level : {kMax - 1, kMax}) {
        SCOPED_TRACE(level);
        SaveData d;
        d.level = level;
        d.curLvlProgress = 4;
        MatchFlowRig rig("gf-zone-top", d);
        rig.Win();
        EXPECT_EQ(rig.Saved().level, kMax);
        rig.Continue();
        rig.Win();
        EXPECT_EQ(rig.Saved().level, kMax);
        EXPECT_EQ(rig.Label(), "LEVEL " + std::to_string(kMax));
    }
    // Positions 0, 12 and 255 (one flipped bit in a real save) start at a level of the sport.
    for (const auto& [position, placed] : {std::pair{0, "Soccer #1"}, std::pair{12, "Soccer #11"}, std::pair{255, "Soccer #11"}}) {
        SCOPED_TRACE(position);
        SaveData d;
        d.level = 5;
        d.curLvlProgress = position;
        MatchFlowRig rig("gf-zone-fit", d);
        EXPECT_EQ(rig.Placed(), placed);
        EXPECT_TRUE(rig.gm->MatchReady(nullptr));
    }
}

TEST(ZoneManager, ALevelThatCannotBeBuiltGivesWayToTheSportsFirstPlayableOne) {
    MatchFlowRig rig("gf-zone-missing");
    // A position outside the sport: the level-range error, then the sport's first level, never an
    // empty track that no match could end on.
    for (int position : {0, 12, 255, -3}) {
        SCOPED_TRACE(position);
        rig.zm->LoadZoneAsync(GameMode::BasketBall, position, false);
        rig.Run(0.3);
        EXPECT_EQ(rig.Placed(), "BasketBall #1");
        EXPECT_NE(Log::LastLine().find("placing level 1"), std::string::npos) << Log::LastLine();
        EXPECT_EQ(GameManager::gameMode, GameMode::BasketBall);
        EXPECT_TRUE(rig.gm->MatchReady(nullptr));
    }
    // Levels whose content could not be read are holes in the list: the first one that can be built stands in.
    auto& bowling = rig.zm->levelPrefabs[static_cast<size_t>(GameMode::Bowling)].level;
    bowling[0] = Template{};
    bowling[2] = Template{};
    rig.zm->LoadZoneAsync(GameMode::Bowling, 3, false);
    rig.Run(0.3);
    EXPECT_EQ(rig.Placed(), "Bowling #2");
    EXPECT_NE(Log::LastLine().find("Bowling has no level 3"), std::string::npos) << Log::LastLine();
    // A retry replays the level that stood in.
    rig.zm->ReloadZoneAsync();
    rig.Run(0.3);
    EXPECT_EQ(rig.Placed(), "Bowling #2");
    // No level of the sport at all: nothing placed, and Play tells the player instead of starting a
    // match that could never end.
    bowling.clear();
    rig.zm->LoadZoneAsync(GameMode::Bowling, 3, false);
    rig.Run(0.3);
    EXPECT_EQ(rig.Placed(), "(none)");
    std::string why;
    EXPECT_FALSE(rig.gm->MatchReady(&why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    rig.ui->OnClickPlay();
    EXPECT_FALSE(GameManager::MatchPlaying);
    EXPECT_TRUE(rig.Shown("MainMenu"));
    // A sport number that is none of the five (the sport map's int) places soccer and says so.
    rig.zm->LoadCustomZone(7);
    rig.Run(0.3);
    EXPECT_EQ(rig.Placed(), "Soccer #1");
    EXPECT_EQ(GameManager::gameMode, GameMode::Soccer);
}

TEST(ZoneManager, AMissingBonusLevelIsSkippedForTheNextNormalLevel) {
    MatchFlowRig rig("gf-zone-nobonus");
    rig.zm->bonusPrefabs = {Template{}};
    for (int k = 0; k < 3; ++k) {
        rig.Win();
        rig.Continue();
    }
    EXPECT_FALSE(rig.zm->BonusLvl());
    EXPECT_EQ(rig.Placed(), "Soccer #4");
    EXPECT_EQ(rig.Label(), "LEVEL 4");
}

} // namespace
} // namespace gf
