// The built-in player on the game binary: whole runs from a save in a data folder, one line per match.
#include "game_binary.h"
#include "game/save_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

BotRun Autoplay(const std::string& dir, const std::string& args) { return RunBot(dir, args); }

std::string FreshDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

void Save(const std::string& dir, const SaveData& data) {
    DataFolder::Set(dir);
    ASSERT_TRUE(SaveManager::SaveGameData(data));
}

// Every line has its fields, and its coins are the last line's plus what was credited less what
// the shop took.
void ExpectWellFormed(const BotRun& r, int startCoins = 0) {
    int match = 0;
    long long coins = startCoins;
    for (const auto& line : r.lines) {
        EXPECT_EQ(line.at("match").get<int>(), ++match);
        for (const char* key : {"level", "sport", "bonus", "outcome", "coins", "seconds", "drive_seconds", "zones", "winner",
                                "car", "unlocked", "chests", "earned", "spent"})
            EXPECT_TRUE(line.contains(key)) << key << " in " << line.dump();
        coins += line.value("earned", 0LL) - line.value("spent", 0LL);
        EXPECT_EQ(line.value("coins", -1LL), coins) << line.dump();
        EXPECT_GE(line.value("earned", -1LL), 0);
        EXPECT_GE(line.value("unlocked", 0), 1);
        const std::string outcome = line.at("outcome");
        EXPECT_TRUE(outcome == "win" || outcome == "lose" || outcome == "bonus_over") << line.dump();
        EXPECT_GT(line.at("seconds").get<double>(), 0.0);
        if (!line.at("drive_seconds").is_null()) {
            EXPECT_LE(line.at("drive_seconds").get<double>(), line.at("seconds").get<double>());
        }
        EXPECT_LE(line.at("zones").size(), 3u);
    }
}

TEST(Autoplay, FirstRunPlaysSoccerWithTheBonusLevelAndTheTutorials) {
    const std::string dir = FreshDir("gf-autoplay-first");
    const BotRun r = Autoplay(dir, "--matches 6 --seed 4");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    ExpectWellFormed(r);
    EXPECT_EQ(r.lines[0].at("level"), 1);
    EXPECT_EQ(r.lines[0].at("sport"), "Soccer");
    // Perfect shifting: every shift green, so every match from Play to the barrier takes a few seconds.
    int wins = 0, bonus = 0;
    for (const auto& line : r.lines) {
        wins += line.at("outcome") == "win";
        bonus += line.at("bonus").get<bool>();
        if (!line.at("bonus").get<bool>()) {
            EXPECT_EQ(line.at("zones"), nlohmann::json({"Green", "Green", "Green"})) << line.dump();
        }
    }
    EXPECT_GE(wins, 4);
    EXPECT_EQ(bonus, 1);
    // The fourth match after three wins is the bonus level; its end keeps the level number.
    EXPECT_TRUE(r.lines[3].at("bonus").get<bool>());
    EXPECT_EQ(r.lines[3].at("outcome"), "bonus_over");
    EXPECT_EQ(r.lines[4].at("level"), r.lines[3].at("level"));
    // Coins only grow, and every match pays.
    for (size_t i = 1; i < r.lines.size(); ++i)
        if (!r.lines[i].at("bonus").get<bool>()) {
            EXPECT_GT(r.lines[i].at("coins"), r.lines[i - 1].at("coins"));
        }
    // The same seed and save play the same run.
    const std::string again = FreshDir("gf-autoplay-first-again");
    EXPECT_EQ(Autoplay(again, "--matches 6 --seed 4").out, r.out);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(again);
}

TEST(Autoplay, CarelessShiftsAreJudgedAndPlayGoesOn) {
    const std::string dir = FreshDir("gf-autoplay-miss");
    const BotRun r = Autoplay(dir, "--matches 8 --seed 9 --miss 1");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.lines.size(), 8u) << r.out;
    ExpectWellFormed(r);
    int notGreen = 0, shifts = 0;
    for (const auto& line : r.lines)
        for (const auto& zone : line.at("zones")) {
            ++shifts;
            notGreen += zone != "Green";
        }
    EXPECT_GT(notGreen, shifts / 2);
    std::filesystem::remove_all(dir);
}

// From a save with the first three sports finished: the swimming pool, then golf.
TEST(Autoplay, PlaysThroughThePoolIntoGolf) {
    const std::string dir = FreshDir("gf-autoplay-pool");
    SaveData save;
    save.level = 34;
    save.curLvlProgress = 9;
    save.gameMode = GameMode::SwimmingPool;
    *save.progress = {true, true, true, false, false};
    Save(dir, save);
    const BotRun r = Autoplay(dir, "--matches 7 --seed 2");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.lines.size(), 7u) << r.out;
    ExpectWellFormed(r);
    EXPECT_EQ(r.lines.front().at("sport"), "SwimmingPool");
    EXPECT_EQ(r.lines.front().at("level"), 34);
    EXPECT_EQ(r.lines.back().at("sport"), "Golf");
    std::filesystem::remove_all(dir);
}

// With the shop: a player with coins to spend and a chest owed from the last run.
TEST(Autoplay, ShopVisitsBuyCarsOnTheCheapestPageChooseThemAndOpenEveryChest) {
    const std::string dir = FreshDir("gf-autoplay-shop");
    SaveData save;
    save.coin = 3000;
    Save(dir, save);
    Preferences(DataFolder::File("prefs.json")).SetInt("UnopenedChests", 1);
    const BotRun r = Autoplay(dir, "--matches 4 --seed 5 --shop");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    ExpectWellFormed(r, 3000);
    const auto& first = r.lines.front();
    EXPECT_GE(first.at("chests").get<int>(), 1);
    // The first page first, 250 a car, then the second at 700: at least eight cars from 3000 coins.
    EXPECT_GE(first.at("spent").get<int>(), 8 * 250);
    EXPECT_GE(first.at("unlocked").get<int>(), 9);
    EXPECT_NE(first.at("car").get<int>(), 0);
    for (const auto& line : r.lines) {
        EXPECT_LT(line.at("coins").get<int>(), 700) << "coins left that a shop visit should have spent: " << line.dump();
        EXPECT_LT(line.at("car").get<int>(), 27);
    }
    DataFolder::Set(dir);
    const SaveData after = SaveManager::LoadGameData();
    EXPECT_EQ(after.coin, r.lines.back().at("coins").get<int>());
    EXPECT_EQ(after.car, r.lines.back().at("car").get<int>());
    EXPECT_EQ(Preferences(DataFolder::File("prefs.json")).GetInt("UnopenedChests"), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gf
