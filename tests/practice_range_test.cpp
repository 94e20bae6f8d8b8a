// The practice range in the real scene, opened from the map: the man at the barrier, the gauge and
// the arc while a finger is held, the throw at the gauge's angle, the score label, nothing saved or
// paid, and the way back; and `--practice` on the command line.
#include "map_scene.h"

#include "driving/anglemeter.h"
#include "driving/car_controller.h"
#include "driving/launch_arc_render.h"
#include "driving/player_controller.h"
#include "flight/man_controller.h"
#include "game_binary.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/storage/atomic_file.h"
#include "platform/ui/text.h"

#include <cmath>
#include <fstream>

namespace gf::testing {
namespace {

using PracticeScene = MapScene;

std::vector<uint8_t> SaveBytes() { return AtomicFile::Read(SaveManager::Path()).value_or(std::vector<uint8_t>{}); }

TEST_F(PracticeScene, AHeldFingerAimsAndTheReleaseThrowsAtTheGaugesAngleForNothingButTheFun) {
    Boot();
    const std::vector<uint8_t> saved = SaveBytes();
    const int coins = GameManager::Coin;
    OpenMap();
    Tap("PracticeButton0");
    ASSERT_TRUE(RunUntil([&] { return range->phase() == PracticeRange::Phase::Ready; }, 1.0));
    EXPECT_FALSE(Shown("MapPanel"));
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_FALSE(Shown("TopBar"));
    EXPECT_TRUE(Shown("PracticePanel"));
    EXPECT_EQ(range->titleTMP->text, "SOCCER PRACTICE");
    EXPECT_EQ(range->level(), 1);
    EXPECT_EQ(Placed(), "Soccer #1");

    // He stands still on his car, whose nose is at the barrier.
    PlayerController* player = gm->playerController.get();
    CarController* car = player->carController.get();
    ManController* man = player->manController.get();
    ASSERT_TRUE(car && man);
    EXPECT_TRUE(man->gameObject().activeSelf());
    EXPECT_TRUE(man->rb_Pelvis->isKinematic());
    EXPECT_NEAR(car->transform().position().z, 97.5f, 2.5f);
    const glm::vec3 launch = car->catapultPoint->position();
    Run(4.0);  // waiting is not a throw
    EXPECT_EQ(range->phase(), PracticeRange::Phase::Ready);
    EXPECT_NEAR(glm::length(man->rb_Pelvis->position() - launch), 0.0f, 0.01f);

    LaunchArcRender* arc = range->launchArc.get();
    int cutFrames = 0;
    HoldAndRelease(0.5, [&] {
        ASSERT_TRUE(range->anglemeter->gameObject().activeInHierarchy());
        ASSERT_EQ(arc->Line()->positionCount(), 31);
        EXPECT_EQ(arc->ArcArray().front(), launch);
        // Cut at the goal (its mark reaches z 124.7): the line never runs a segment past it.
        const float uncutEnd = arc->lastPosition->position().z;
        const float segment = (uncutEnd - launch.z) / 30.0f;
        EXPECT_LE(arc->ArcArray().back().z, 124.7f + segment);
        if (arc->ArcArray().back().z < uncutEnd - segment) ++cutFrames;
    });
    EXPECT_GT(cutFrames, 0) << "the goal never stood in the arc's way";
    EXPECT_NEAR(range->anglemeter->Angle(), 22.5f, 0.8f);
    EXPECT_EQ(range->phase(), PracticeRange::Phase::Flying);
    EXPECT_EQ(arc->Line()->positionCount(), 0);
    EXPECT_FALSE(man->rb_Pelvis->isKinematic());
    // The launch follows the throw's own formula at the gauge's angle.
    const PracticeRange::Aim aim = range->AimAt(range->anglemeter->Angle());
    EXPECT_GT(aim.speed, 15.0f);
    EXPECT_GT(aim.elevation, 10.0f);
    EXPECT_LT(aim.elevation, range->anglemeter->Angle());  // the horizontal part is not scaled by the cosine

    ASSERT_TRUE(RunUntil([&] { return range->scores() == 1; }, 8.0)) << "the 22.5° throw misses soccer #1";
    EXPECT_TRUE(Shown("PracticeScore"));
    EXPECT_EQ(range->scoreTMP->text, "GOAL!");
    EXPECT_FALSE(GameManager::MatchPlaying);
    EXPECT_FALSE(Shown("WinPanel"));
    Run(3.0);
    EXPECT_FALSE(Shown("WinPanel"));
    EXPECT_FALSE(Shown("MapProgress"));
    EXPECT_EQ(range->phase(), PracticeRange::Phase::Ready);  // set up for the next throw
    EXPECT_FALSE(Shown("PracticeScore"));
    EXPECT_EQ(GameManager::Coin, coins);
    EXPECT_EQ(SaveBytes(), saved);

    Tap("PracticeBackButton");
    EXPECT_FALSE(Shown("PracticePanel"));
    EXPECT_TRUE(Shown("TopBar"));
    EXPECT_EQ(MatchReports::Instance.get(), static_cast<MatchReports*>(gm));
    EXPECT_FALSE(Shown("MapPanel")) << "the map waits for the match's level";
    Run(0.3);
    EXPECT_TRUE(Shown("MapPanel"));
    EXPECT_EQ(Placed(), "Soccer #1");
    EXPECT_EQ(zone->placedLevel(), 1);
    Tap("MapBackButton");
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(SaveBytes(), saved);
}

TEST_F(PracticeScene, AMissInBowlingGivesAnotherThrowAndNeitherALosePanelNorASecondMatchThrow) {
    Boot({true, true, false, false, false}, 25, 6, GameMode::Bowling);
    const std::vector<uint8_t> saved = SaveBytes();
    ASSERT_EQ(Placed(), "Bowling #6");
    OpenMap();
    Tap("PracticeButton1");  // basketball, finished: practised on its last level
    ASSERT_TRUE(RunUntil([&] { return range->phase() == PracticeRange::Phase::Ready; }, 1.0));
    EXPECT_EQ(range->level(), 11);
    EXPECT_EQ(Placed(), "BasketBall #11");
    EXPECT_EQ(GameManager::gameMode, GameMode::BasketBall);  // the gauge's limit follows the sport
    EXPECT_FLOAT_EQ(range->anglemeter->CurAngle(), 75.0f);
    Tap("PracticeBackButton");
    Run(0.3);
    ASSERT_EQ(Placed(), "Bowling #6");
    EXPECT_EQ(map->selectedRect->anchoredPosition, map->selectePositions[2]) << "the marker stays at bowling";

    Tap("PracticeButton2");
    ASSERT_TRUE(RunUntil([&] { return range->phase() == PracticeRange::Phase::Ready; }, 1.0));
    EXPECT_EQ(range->level(), 6);  // the level in play
    Run(4.0);  // long enough for his stuck test to count him at rest while he waits
    HoldAndRelease(0.8);  // steep: he sails over the pins (a flat throw would slide into them)
    ASSERT_EQ(range->phase(), PracticeRange::Phase::Flying);
    // Well before his 30-second backstop: the stuck test counts from the throw.
    ASSERT_TRUE(RunUntil([&] { return range->phase() == PracticeRange::Phase::Ready; }, 12.0));
    EXPECT_EQ(range->throws(), 1);
    EXPECT_EQ(range->scores(), 0);
    EXPECT_FALSE(Shown("LosePanel"));
    EXPECT_FALSE(gm->playerController->carTouch);
    EXPECT_TRUE(gm->playerController->manController->rb_Pelvis->isKinematic());  // a new man waits
    Tap("PracticeBackButton");
    Run(0.3);
    EXPECT_EQ(Placed(), "Bowling #6");
    EXPECT_EQ(GameManager::gameMode, GameMode::Bowling);
    EXPECT_EQ(SaveBytes(), saved);
}

struct PracticeCommandLine : ::testing::Test {
    std::string dir = (std::filesystem::temp_directory_path() / ("gf-practice-cli-" + std::to_string(::getpid()))).string();
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Script(const std::string& text) {
        const std::string path = dir + "/input.txt";
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(PracticeCommandLine, AnInputFileHoldsReleasesAndScores) {
    const std::string data = dir + "/data";
    DataFolder::Set(data);
    DataFolder::Ensure();
    SaveData record;
    record.level = 5;
    record.curLvlProgress = 1;  // soccer #1, the level the throw below is known to score on
    record.coin = 120;
    ASSERT_TRUE(SaveManager::SaveGameData(record));
    const std::vector<uint8_t> saved = SaveBytes();
    const GameRun run = RunGame("--headless --seed 3 --data-dir " + data + " --practice soccer --input " +
                                    Script("1.5 press 270 600\n2.0 release\n"),
                                false);
    ASSERT_EQ(run.code, 0) << run.output;
    const nlohmann::json line = nlohmann::json::parse(run.output);
    EXPECT_EQ(line["practice"], "Soccer");
    EXPECT_EQ(line["throw"], 1);
    EXPECT_NEAR(line["angle"].get<double>(), 22.5, 0.1);
    EXPECT_EQ(line["result"], "score");
    EXPECT_EQ(SaveBytes(), saved) << "practice saves nothing";
}

TEST_F(PracticeCommandLine, ASportNotReachedOrUnknownIsRefused) {
    for (const char* sport : {"golf", "cricket"}) {
        SCOPED_TRACE(sport);
        const GameRun run = RunGame("--headless --seed 3 --data-dir " + dir + "/data --practice " + sport, true);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.output.find("practice: "), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace gf::testing
