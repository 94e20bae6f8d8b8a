/*
 * Checks the lists of opponent names from loading to picking. The shipped file is compared with
 * known sizes and samples, and damaged files written to a temporary folder must still leave every
 * list usable. Complaints are detected by comparing the log's line count before and after a load.
 * Picking is replayed with a second generator on the same seed, which fixes the order of the
 * random draws as well as the result.
 */
#include "content/bot_names_content.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace gf {
namespace {

// The size is exact, while the samples are just a few entries that must be somewhere in the list.
struct ListSpec {
    int size;
    std::vector<std::string> samples;
};

// The position in this table is the list's number, so the rows must keep the order of the lists.
const ListSpec SHIPPED[BotNames::LISTCOUNT] = {
    {184, {"3D Waffle", "Hightower", "57 Pixels", "Pepper Legs", "Bearded Angler"}},
    {186, {"Mammoth 2", "Blinker", "Slug-em-dog", "RawSkills", "VileHero"}},
    {185, {"D-Hog-Day", "Pinball Esq", "CommandX", "Third Moon", "Rando Tank"}},
    {196, {"360", "Sleepwalker", "Mother Hen", "Hairpin", "Clover Dragon"}},
    {194, {"Uluru Walker", "Bad Beret", "Clover Rabbit", "Mantis Queen", "White Dragon"}},
    {195, {"HedgeH0g2", "ButterQuest", "Willow Dragon", "Reed Lady", "Street Squirrel"}},
    {99, {"Chardonnay", "Candy Cane", "Banana Bread", "Biscuit", "Pecan"}},
};

TEST(BotNames, ShippedListsHaveTheirSizesAndSamplesAndOnlyDisplayNicknames) {
    const int linesBefore = Log::LineCount();
    const BotNames names = LoadBotNames(BotNamesAssetPath());
    EXPECT_EQ(Log::LineCount(), linesBefore) << "the shipped file loads without complaint";
    for (int k = 0; k < BotNames::LISTCOUNT; ++k) {
        const auto& list = names.List(k);
        EXPECT_EQ(static_cast<int>(list.size()), SHIPPED[k].size) << "names" << k;
        for (const auto& s : SHIPPED[k].samples)
            EXPECT_NE(std::find(list.begin(), list.end(), s), list.end()) << s << " missing from names" << k;
        // Starts afresh for each list: a name may not repeat within its list, but the same name in
        // two lists is not reported.
        std::set<std::string> seen;
        for (const auto& n : list) {
            EXPECT_TRUE(IsDisplayNickname(n)) << n;
            EXPECT_TRUE(seen.insert(n).second) << "duplicate " << n << " in names" << k;
        }
    }
}

TEST(BotNames, PicksTheListFirstThenAnEntry) {
    const BotNames names = LoadBotNames(BotNamesAssetPath());
    // Leads from a name back to its list. If two lists shared a name, emplace would keep the lower
    // number.
    std::map<std::string, int> listOf;
    for (int k = 0; k < BotNames::LISTCOUNT; ++k)
        for (const auto& n : names.List(k)) listOf.emplace(n, k);

    // Same draws in the same order as the pick itself.
    Random random(42), replay(42);
    for (int i = 0; i < 50; ++i) {
        // Range leaves out its upper bound, so both draws are valid indexes. Swapping them, or
        // adding a third, would put replay out of step with random, which is why the check below
        // stops at the first mismatch.
        const auto& list = names.List(replay.Range(0, BotNames::LISTCOUNT));
        const std::string expected = list[static_cast<size_t>(replay.Range(0, static_cast<int>(list.size())))];
        ASSERT_EQ(names.ReturnRandomName(random), expected);
    }

    // Every list comes up a seventh of the time whatever its length, so the short one is not rarer.
    const int draws = 70000;
    // Each list should get about 10000 of the 70000 draws, give or take 1000. Drawing evenly from
    // all 1239 names instead would give the list of 99 only about 5600.
    int counts[BotNames::LISTCOUNT] = {};
    for (int i = 0; i < draws; ++i) {
        auto it = listOf.find(names.ReturnRandomName(random));
        ASSERT_NE(it, listOf.end());
        ++counts[it->second];
    }
    for (int k = 0; k < BotNames::LISTCOUNT; ++k) EXPECT_NEAR(counts[k], draws / 7, draws / 70) << "names" << k;
}

TEST(BotNames, BadFilesFallBackWithALogLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("gf_bot_names_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        int listSize0;     // expected size of names0 (-1: built-in)
    };
    // In the case with bad entries just one of five survives: the others are a number, a name too
    // short, one too long and one with a tab.
    const Case cases[] = {
        {"missing", nullptr, -1},
        {"damaged", "{\"names0\": [\"Half", -1},
        {"not an object", "[1, 2]", -1},
        {"bad entries skipped", "{\"names0\": [\"Good Name\", 7, \"x\", \"way too long for any label here\", \"Tab\\tName\"]}", 1},
        {"empty list", "{\"names0\": []}", -1},
        {"not a list", "{\"names0\": \"Pecan\"}", -1},
    };
    for (const auto& c : cases) {
        const auto path = (dir / (std::string(c.name) + ".json")).string();
        std::filesystem::remove(path);
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before it is loaded.
        if (c.text) std::ofstream(path) << c.text;
        const int linesBefore = Log::LineCount();
        const BotNames names = LoadBotNames(path);
        EXPECT_GT(Log::LineCount(), linesBefore) << c.name;
        // Holds for the lists the file does not mention too: a file with only names0 must not
        // leave the other six empty.
        for (int k = 0; k < BotNames::LISTCOUNT; ++k) EXPECT_FALSE(names.List(k).empty()) << c.name << " names" << k;
        if (c.listSize0 >= 0) {
            EXPECT_EQ(static_cast<int>(names.List(0).size()), c.listSize0) << c.name;
            EXPECT_EQ(names.List(0).front(), "Good Name");
        } else {
            EXPECT_EQ(names.List(0).front(), "3D Waffle") << c.name;
        }
        Random random(3);
        EXPECT_FALSE(names.ReturnRandomName(random).empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(BotNames, DisplayNicknameRules) {
    // Together these set the length at 3 to 22 characters. Three spaces are long enough and still
    // refused, and so are an underscore and an accented letter.
    const std::pair<const char*, bool> cases[] = {
        {"360", true},
        {"Mr. O'Hare, Esq!", true},
        {"me@home/away", true},
        {"Crow\xE2\x80\x99s Nest", true},    // the curly apostrophe counts as one character
        {"abcdefghijklmnopqrstuv", true},     // 22
        {"abcdefghijklmnopqrstuvw", false},   // 23
        {"ab", false},
        {"Under_score", false},
        {"   ", false},
        {"Caf\xC3\xA9", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsDisplayNickname(name), ok) << name;
}

} // namespace
} // namespace gf
