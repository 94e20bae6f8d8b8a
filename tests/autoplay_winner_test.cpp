// The bot's lines name the winner of each match: the player, one of the opponents, or nobody.
#include "game_binary.h"
#include "game/save_manager.h"
#include "platform/storage/data_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace gf {
namespace {

TEST(AutoplayWinner, EveryLineNamesTheWinnerAndOpponentsWinSomeAgainstACarelessPlayer) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // save.
    const auto dir = std::filesystem::temp_directory_path() / ("gf-autoplay-winner-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataFolder::Set(dir.string());
    SaveData save;
    save.level = 2;
    save.curLvlProgress = 2;
    ASSERT_TRUE(SaveManager::SaveGameData(save));
    // The fixed seed matters for the last check: it makes the run repeatable, so whether an
    // opponent wins does not change from one test run to the next.
    const GameRun run = RunGame("--headless --autoplay --miss 0.7 --matches 12 --seed 9 --data-dir " + dir.string(), false);
    EXPECT_EQ(run.code, 0) << run.output;
    std::istringstream in(run.output);
    int lines = 0, enemyWins = 0;
    for (std::string line; std::getline(in, line);) {
        // A line that is not JSON makes parse throw and fails the test, so the output may hold
        // nothing but match lines.
        const auto j = nlohmann::json::parse(line);
        ++lines;
        ASSERT_TRUE(j.contains("winner")) << line;
        const auto& winner = j.at("winner");
        const std::string outcome = j.at("outcome");
        if (outcome == "win") {
            EXPECT_EQ(winner, "player") << line;
        } else if (outcome == "bonus_over") {
            EXPECT_TRUE(winner.is_null()) << line;
        } else {
            // A match can be lost without an opponent winning it, and then the winner is null.
            // Only losses with a named opponent count towards enemyWins.
            EXPECT_TRUE(winner.is_null() || winner == "enemy0" || winner == "enemy1") << line;
            enemyWins += !winner.is_null();
        }
    }
    EXPECT_EQ(lines, 12) << run.output;
    EXPECT_GT(enemyWins, 0) << run.output;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gf
