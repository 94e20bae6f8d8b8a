// The built-in player through the bowling levels and the bonus levels, on the game binary.
#include "content/bowling_content.h"
#include "game_binary.h"
#include "game/save_manager.h"
#include "platform/storage/data_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

BotRun Play(const std::string& dir, const std::string& args) { return RunBot(dir, args); }

// A save at the first bowling level, soccer and basketball finished.
std::string BowlingSave(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataFolder::Set(dir.string());
    SaveData save;
    save.level = 23;
    save.curLvlProgress = 1;
    save.gameMode = GameMode::Bowling;
    *save.progress = {true, true, false, false, false};
    EXPECT_TRUE(SaveManager::SaveGameData(save));
    return dir.string();
}

// Every coin amount a bonus sector pays.
std::set<int> SectorRewards() {
    std::set<int> out;
    std::ifstream in(BonusAssetPath());
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& level : doc.at("bonus"))
        for (const auto& s : level.at("wheel").at("sectors")) out.insert(s.at("reward").get<int>());
    return out;
}

TEST(BowlingAutoplay, PlaysThroughTheBowlingLevelsAndTheBonusWheels) {
    const std::string dir = BowlingSave("gf-autoplay-bowling");
    const BotRun r = Play(dir, "--matches 20 --seed 3");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.lines.size(), 20u) << r.out;
    const std::set<int> rewards = SectorRewards();
    int wins = 0, losses = 0, bonus = 0, lastLevel = 0;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const auto& line = r.lines[i];
        SCOPED_TRACE(line.dump());
        const std::string outcome = line.at("outcome");
        if (line.at("bonus").get<bool>()) {
            ++bonus;
            EXPECT_EQ(outcome, "bonus_over");
            // The wheel pays one sector's coins, or a chest and no coins; and the man comes to rest.
            const int paid = line.at("coins").get<int>() - r.lines[i - 1].at("coins").get<int>();
            EXPECT_TRUE(paid == 0 || rewards.count(paid)) << paid;
            EXPECT_LT(line.at("seconds").get<double>(), 25.0);
            continue;
        }
        lastLevel = line.at("level");
        if (lastLevel > 33) break;  // on to the swimming pool
        EXPECT_EQ(line.at("sport"), "Bowling");
        EXPECT_TRUE(outcome == "win" || outcome == "lose");
        wins += outcome == "win";
        losses += outcome == "lose";
        // A loss of the player's own comes only after the second throw has also come to rest; an
        // opponent who fells the last pins wins at once.
        if (outcome == "lose" && line.at("winner").is_null()) {
            EXPECT_GT(line.at("seconds").get<double>(), 15.0);
        }
    }
    EXPECT_EQ(r.lines.front().at("level"), 23);
    EXPECT_GE(lastLevel, 33) << "the last bowling level was reached";
    EXPECT_GE(wins, 9);
    EXPECT_GE(losses, 1);
    EXPECT_GE(bonus, 3);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gf
