// The trace of game events (--events) of seeded headless matches played by the bot, from saves the
// game itself places (--place), and that placed save.
#include "app/placed_save.h"
#include "game_binary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

// Parsed in order, so that the first key of a line can be seen.
using json = nlohmann::ordered_json;

struct TracedMatch {
    BotRun bot;
    std::vector<json> events;
};

TracedMatch PlayTraced(const std::string& name, const std::string& args) {
    const std::string dir = FreshDir(name);
    TracedMatch m;
    m.bot = RunBot(dir, "--matches 1 --events " + dir + "/events.jsonl " + args);
    std::ifstream in(dir + "/events.jsonl");
    for (std::string line; std::getline(in, line);) m.events.push_back(json::parse(line));
    std::filesystem::remove_all(dir);
    return m;
}

// The events of one kind (and of one racer or man, when given), in the order written.
std::vector<json> Of(const TracedMatch& m, const std::string& kind, const std::string& who = "") {
    std::vector<json> out;
    for (const json& e : m.events) {
        if (e.at("event") != kind) continue;
        if (!who.empty() && e.value("racer", e.value("who", std::string())) != who) continue;
        out.push_back(e);
    }
    return out;
}

double FirstTime(const TracedMatch& m, const std::string& kind, const std::string& who = "") {
    const auto e = Of(m, kind, who);
    return e.empty() ? -1.0 : e.front().at("time").get<double>();
}

// Every line is an object with the game time first and non-decreasing, then the kind.
void ExpectTraceWellFormed(const TracedMatch& m) {
    double last = 0.0;
    for (const json& e : m.events) {
        ASSERT_TRUE(e.is_object());
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e.begin().key(), "time") << e.dump();
        EXPECT_GE(e.at("time").get<double>(), last) << e.dump();
        last = e.at("time").get<double>();
        EXPECT_TRUE(e.at("event").is_string());
    }
}

// A bowling match in which no throw is steered, so the second throws come: every kind of the
// match, each in its place in the order of a match.
TEST(EventTrace, OneBowlingMatchTracesEveryStepInOrder) {
    const TracedMatch m = PlayTraced("gf-trace-bowling", "--seed 1 --place Bowling:11 --no-steer");
    ASSERT_EQ(m.bot.code, 0);
    ASSERT_EQ(m.bot.lines.size(), 1u);
    ExpectTraceWellFormed(m);

    struct Step {
        const char* kind;
        const char* who;   // racer or man; "" for any
        const char* after; // a kind that comes first ("" for none)
    };
    const Step steps[] = {
        {"match_start", "", ""},
        {"car_start", "player", "match_start"},
        {"car_start", "enemy0", "match_start"},
        {"shift", "player", "car_start"},
        {"shift", "enemy1", "car_start"},
        {"perfect", "player", "shift"},
        {"barrier", "player", "shift"},
        {"barrier", "enemy0", "car_start"},
        {"launch", "player", "barrier"},
        {"launch", "enemy1", "barrier"},
        {"hit", "", "launch"},
        {"pins_down", "", "hit"},
        {"second_throw", "player", "launch"},
        {"outcome", "", "launch"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.kind) + " " + s.who);
        const double at = FirstTime(m, s.kind, s.who);
        EXPECT_GE(at, 0.0) << "missing";
        if (*s.after) {
            EXPECT_GE(at, FirstTime(m, s.after)) << "before " << s.after;
        }
    }

    const json start = Of(m, "match_start").at(0);
    EXPECT_EQ(start.at("sport"), "Bowling");
    EXPECT_EQ(start.at("position"), 11);
    EXPECT_EQ(start.at("level"), 33);
    EXPECT_EQ(start.at("car"), 0);
    EXPECT_EQ(start.at("seed"), 1);
    EXPECT_EQ(m.events.front(), start);
    EXPECT_EQ(Of(m, "outcome").size(), 1u);

    // The player's judgements are the bot's, shift by shift, over both throws; each push is felt.
    std::vector<std::string> zones;
    for (const json& e : Of(m, "shift", "player")) {
        zones.push_back(e.at("zone"));
        EXPECT_GT(e.at("speed_after").get<double>(), e.at("speed_before").get<double>()) << e.dump();
    }
    EXPECT_EQ(zones, m.bot.lines[0].at("zones").get<std::vector<std::string>>());
    for (const json& e : Of(m, "launch")) {
        EXPECT_EQ(e.at("from").size(), 3u);
        EXPECT_GT(e.at("speed").get<double>(), 5.0);
    }
    // The outcome names who decided it, as the bot's line does.
    const json outcome = Of(m, "outcome").at(0);
    const json& line = m.bot.lines[0];
    EXPECT_EQ(outcome.at("result").get<std::string>(), line.at("outcome").get<std::string>());
    if (line.at("winner").is_string() && line.at("winner") != "player") {
        EXPECT_EQ(outcome.at("by").get<std::string>(), line.at("winner").get<std::string>());
    }
}

// A steered soccer match: the player's man flies into a mark and the win is his.
TEST(EventTrace, AMarkHitDecidesASoccerMatch) {
    const TracedMatch m = PlayTraced("gf-trace-soccer", "--seed 3 --place Soccer:3");
    ASSERT_EQ(m.bot.lines.size(), 1u);
    ASSERT_EQ(m.bot.lines[0].at("outcome"), "win");
    ExpectTraceWellFormed(m);
    const auto marks = Of(m, "hit", "player");
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front().at("what"), "mark");
    const json outcome = Of(m, "outcome").at(0);
    EXPECT_EQ(outcome.at("by"), "player");
    EXPECT_EQ(outcome.at("time"), marks.front().at("time"));
    EXPECT_GE(marks.front().at("time").get<double>(), FirstTime(m, "launch", "player"));
}

TEST(EventTrace, AFileThatCannotBeWrittenStopsTheRunWithALogLine) {
    const GameRun r = RunGame("--headless --seconds 1 --events /no-such-dir/events.jsonl", true);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("/no-such-dir/events.jsonl"), std::string::npos) << r.output;
}

TEST(PlacedSave, PutsTheSaveAtTheLevelWithTheSportsBeforeItFinished) {
    const auto golf = PlacedSave("golf:4", 20);
    ASSERT_TRUE(golf.has_value());
    EXPECT_EQ(golf->gameMode, GameMode::Golf);
    EXPECT_EQ(golf->curLvlProgress, 4);
    EXPECT_EQ(golf->level, 48);
    EXPECT_EQ(*golf->progress, (FlagList{true, true, true, true, false}));
    EXPECT_EQ(golf->car, 20);
    EXPECT_TRUE((*golf->unlockCars)[20]);
    EXPECT_TRUE((*golf->unlockCars)[0]);

    const auto first = PlacedSave("0:1", 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(*first->progress, FlagList(5, false));

    for (const char* bad : {"Bowling", "Bowling:0", "Bowling:12", "Tennis:3", "5:1", "2:x", ":3", "2:3:4"}) {
        std::string why;
        EXPECT_FALSE(PlacedSave(bad, 0, &why).has_value()) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    EXPECT_FALSE(PlacedSave("2:3", 35).has_value());
}

} // namespace
} // namespace gf
