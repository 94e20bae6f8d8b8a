// Every content file under assets/: the shipped ones load without a single fault, every key in
// them is one the game reads, colours keep one key and one syntax, and a bad value anywhere gives
// one log line naming the file, the entry and the value, with a default that shows.
#include "content/content_reader.h"
#include "content/game_scene.h"
#include "content/sounds_content.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/asset_folder.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Directory iteration has no fixed order; sorting makes the failures come out in the same order on
// every run.
std::vector<fs::path> ContentFiles(const fs::path& assets) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(assets))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Malformed text makes parse throw, which fails the calling test.
json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// The game as it starts, on the assets in `assets`; returns the content lines of its log.
struct Booted {
    // The log lines about content faults, in the order they were written. An empty list means that
    // everything loaded without complaint.
    std::vector<std::string> contentLines;
    std::unique_ptr<Engine> engine;
    // A plain pointer into the running game, so it may be used only while this Booted and its
    // engine live. It is null when no GameManager came up.
    UI* ui = nullptr;
};

// Points the asset, data and log settings at the given folders, builds the scene, runs a few
// frames and then filters the log. The engine is handed back still alive, so callers can look at
// the screens.
Booted Boot(const fs::path& assets, const fs::path& work) {
    // Put back near the end. Later boots copy the shipped files from AssetFolder::Path(), so
    // leaving a broken copy in place would pass its fault on to the next case.
    const std::string previousAssets = AssetFolder::Path();
    AssetFolder::Set(assets.string());
    DataFolder::Set((work / "data").string());
    DataFolder::Ensure();
    const std::string logFile = (work / "log.txt").string();
    // Several boots may share one work folder; without this, lines of an earlier boot could be
    // counted as faults of this one.
    fs::remove(logFile);
    Log::SetQuiet(true);
    Log::SetFile(logFile);
    Booted b;
    b.engine = std::make_unique<Engine>(EngineConfig{});
    BuildGameScene(*b.engine);
    // Without a sound device the game never reads its sounds; here they are read all the same.
    if (!b.engine->System<Audio>().hasOutput()) (void)ReadSoundBank(SoundsAssetPath());
    // A third of a second of game time. Start runs in the first frame and not when the scene is
    // built, so faults met there are logged as well.
    for (int i = 0; i < 10; ++i) b.engine->Frame(1.0 / 30.0);
    Log::SetFile("");
    Log::SetQuiet(false);
    AssetFolder::Set(previousAssets);
    b.ui = GameManager::Instance ? GameManager::Instance->GetUI() : nullptr;
    // Only lines with the content marker are kept; whatever else the game logs does not count as a
    // fault.
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);)
        if (line.find("] content: ") != std::string::npos) b.contentLines.push_back(line);
    return b;
}

// A scratch folder that lives as long as the test. The process id in its name keeps test programs
// running side by side apart, and the constructor clears what an earlier process with the same id
// left.
struct Work {
    fs::path path = fs::temp_directory_path() / ("gf-content-" + std::to_string(::getpid()));
    Work() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Work() { fs::remove_all(path); }
};

// The record of keys read is on for the whole test program, from before anything is loaded: content
// read once and cached by an earlier test in the same run counts too.
[[maybe_unused]] const bool kKeysRecorded = (content::RecordKeysRead(true), true);

// "levels[3].goals[0]" for each object key, as the reader records what it read.
void KeyPaths(const json& j, const std::string& at, std::vector<std::string>& out) {
    // An object key is recorded itself and then searched; an array element adds only its index.
    // {"a": [{"b": 1}]} gives "a" and "a[0].b", but no "a[0]".
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            // Notes for human readers: a key that is "comment" or begins with an underscore is
            // skipped with everything beneath it. The empty check comes first, because k[0] needs
            // a character.
            if (k.empty() || k[0] == '_' || k == "comment") continue;
            const std::string path = at.empty() ? k : at + "." + k;
            out.push_back(path);
            KeyPaths(v, path, out);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) KeyPaths(j[i], at + "[" + std::to_string(i) + "]", out);
    }
}

TEST(ContentFiles, EveryShippedFileLoadsWithoutAFaultAndEveryKeyInItIsRead) {
    Work work;
    const fs::path assets = AssetFolder::Path();
    const Booted b = Boot(assets, work.path);
    for (const std::string& line : b.contentLines) ADD_FAILURE() << line;
    // Keyed by the path as the game opened it. The lookup below works because the listing starts
    // from the same asset folder, so both spell a file alike.
    const auto& read = content::KeysRead();
    for (const fs::path& file : ContentFiles(assets)) {
        SCOPED_TRACE(file.string());
        const auto it = read.find(file.string());
        // The iterator is used below, so a file that was not read ends the test here.
        ASSERT_NE(it, read.end()) << "a content file the game never reads";
        std::vector<std::string> keys;
        KeyPaths(ReadJson(file), "", keys);
        for (const std::string& key : keys)
            EXPECT_TRUE(it->second.count(key)) << "a key the game never reads (misspelt?): " << key;
    }
}

// Colour keys: "color", "colors", a name ending in "Color", and the particles' "color2".
bool ColorKey(const std::string& k) {
    // The length check keeps a bare "Color" from passing as a name that ends in it.
    return k == "color" || k == "colors" || k == "color2" || (k.size() > 5 && k.ends_with("Color"));
}

// Walks the whole document and collects faults instead of stopping at the first. The key is the
// nearest object key above a value and passes unchanged through arrays, so each entry of a
// "colors" list is judged as a colour.
void CheckColors(const json& j, const std::string& key, const std::string& at, std::vector<std::string>& faults) {
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            if (k.find("olour") != std::string::npos) faults.push_back(at + "." + k + ": spelt \"colour\"");
            // A map of named colours (a look's "colors") holds colours under any name.
            CheckColors(v, ColorKey(key) && key == "colors" ? key : k, at + "." + k, faults);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) CheckColors(j[i], key, at + "[" + std::to_string(i) + "]", faults);
    } else if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The # is taken off if there is one, so a colour written without it is recognised too.
        const std::string hex = s.starts_with("#") ? s.substr(1) : s;
        const bool looksLikeColor = (hex.size() == 6 || hex.size() == 8) &&
                                    hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        // The two checks mirror each other: "12ab9F" under "color" is a colour key with bad
        // syntax, while "#12ab9F" under "title" is a colour under the wrong key.
        if (ColorKey(key) && !content::ParseColor(s)) faults.push_back(at + ": \"" + s + "\" is not #rrggbb or #rrggbbaa");
        if (!ColorKey(key) && looksLikeColor) faults.push_back(at + ": a colour under \"" + key + "\"");
    }
}

TEST(ContentFiles, ColoursUseOneKeyAndOneSyntax) {
    for (const fs::path& file : ContentFiles(AssetFolder::Path())) {
        SCOPED_TRACE(file.string());
        std::vector<std::string> faults;
        CheckColors(ReadJson(file), "", "", faults);
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
    for (const char* good : {"#12ab9F", "#12ab9F80"}) EXPECT_TRUE(content::ParseColor(good)) << good;
    // In turn: no #, then five digits, seven digits, a letter beyond F, nine digits, nothing at
    // all and a # alone.
    for (const char* bad : {"12ab9F", "#12ab9", "#12ab9F8", "#12ab9G", "#12ab9F800", "", "#"}) EXPECT_FALSE(content::ParseColor(bad)) << bad;
    // Hex 80 is 128, so alpha comes out at 128 / 255, about 0.502.
    EXPECT_EQ(*content::ParseColor("#ff000080"), Color(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
}

TEST(ContentFiles, ABadValueAnywhereGivesOneLineNamingTheFileTheEntryAndTheValue) {
    Work work;
    // Each case replaces one value in one shipped file and lists the pieces its log line must
    // hold. Pointers count from 0 while the level names count from 1, so /levels/3 is reported as
    // "Soccer #4".
    const struct {
        const char* file;
        const char* pointer;
        json value;
        std::vector<std::string> says;
    } cases[] = {
        {"screens.json", "/root/children/0/children/2/image/color", "#12", {"\"PlayButton\"", "\"#12\"", "drawn magenta"}},
        {"screens.json", "/root/children/0/children/0/size", json::array({640}), {"\"NameHint\"", "[640]", "using"}},
        {"levels/soccer.json", "/levels/3/goals/0/marks/0/color", "yellow", {"levels[3] \"Soccer #4\" / goals[0] / marks[0]", "\"yellow\""}},
        {"levels/common.json", "/barrier/brake", -2, {"barrier", "\"brake\" = -2 must be above 0; using 8"}},
        {"levels/golf.json", "/levels/6/decor/0/shape", "Blob", {"\"Golf #7\"", "\"Blob\"", "drawn as a box"}},
        {"levels/bowling.json", "/pinKit/stripeColor", "red", {"pinKit", "\"red\"", "magenta"}},
        {"levels/bonus.json", "/bonus/1/wheel/sectors/2/color", "#1234567", {"\"Bonus #2\" / wheel / sectors[2]", "\"#1234567\""}},
        {"cars.json", "/cars/5/mass", "heavy", {"cars[5]", "\"heavy\" is not a number"}},
        {"men.json", "/bodies/3/mass", -1, {"bodies[3] \"R_Thigh\"", "= -1 must be above 0"}},
        {"countries.json", "/flags/2/colors/1", "#GGGGGG", {"flags[2] \"Ireland\"", "\"#GGGGGG\"", "magenta"}},
        {"enemy_cars.json", "/common/4/color", "#12345", {"common[4] \"Sand Trail\"", "\"#12345\""}},
        {"bot_names.json", "/names2/3", 42, {"names2", "42"}},
        {"camera_rig.json", "/cameras/man/fieldOfView", 500, {"cameras / man", "500", "from 1 to 179"}},
        {"name_label.json", "/outlineColor", "#zzz", {"name_label.json", "\"#zzz\""}},
        {"speedometer.json", "/needle/size", json::array({30}), {"needle", "[30]"}},
        {"sounds.json", "/sounds/shift_green/layers/0/wave", "kazoo", {"sounds.shift_green / layers[0]", "\"kazoo\"", "using sine"}},
    };
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(std::string(c.file) + c.pointer);
        // A folder of its own for each case: a copy without an overwrite option fails on files
        // that already exist, and each boot should see just one fault.
        const fs::path assets = work.path / ("assets" + std::to_string(n));
        fs::copy(AssetFolder::Path(), assets, fs::copy_options::recursive);
        json doc = ReadJson(assets / c.file);
        // Writing through a pointer that leads nowhere would add a new key instead of changing a
        // value, so the place has to exist first.
        ASSERT_TRUE(doc.contains(json::json_pointer(c.pointer))) << "the case no longer fits the shipped file";
        doc[json::json_pointer(c.pointer)] = c.value;
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // Boot reads it.
        std::ofstream(assets / c.file) << doc.dump(1);
        const Booted b = Boot(assets, work.path);
        // Exactly one: a second line would mean that the fault spread or was reported twice. The
        // checks below read entry 0, so this must hold before they run.
        ASSERT_EQ(b.contentLines.size(), 1u) << ::testing::PrintToString(b.contentLines);
        // The full path of the altered copy, not just the bare file name.
        EXPECT_NE(b.contentLines[0].find((assets / c.file).string()), std::string::npos) << b.contentLines[0];
        for (const std::string& s : c.says) EXPECT_NE(b.contentLines[0].find(s), std::string::npos) << s << " in " << b.contentLines[0];
        // Case 0 spoilt the colour of the play button, so that button must now carry the colour
        // kept for bad values.
        if (n == 0) {  // the default shows
            ASSERT_TRUE(b.ui && b.ui->mainMenu);
            Transform* play = b.ui->mainMenu->transform().Find("PlayButton");
            ASSERT_NE(play, nullptr);
            EXPECT_EQ(play->gameObject().GetComponent<Image>()->color, content::BadColor());
        }
    }
}

TEST(ContentFiles, ABadScreenNodeLosesOnlyItselfAndPlayStillWorks) {
    Work work;
    const fs::path assets = work.path / "assets";
    fs::copy(AssetFolder::Path(), assets, fs::copy_options::recursive);
    json doc = ReadJson(assets / "screens.json");
    // A reference into doc, so the edits below change what is written out.
    json& children = doc["root"]["children"];
    // The lose panel's first child is no node at all, and the win panel's children are no list.
    size_t lose = 0, win = 0;
    // The panels are looked up by name, so the test does not depend on their order in the file.
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]["name"] == "LosePanel") lose = i;
        if (children[i]["name"] == "WinPanel") win = i;
    }
    // Copied out before the next line overwrites the node that holds it.
    const std::string lostChild = children[lose]["children"][0]["name"];
    children[lose]["children"][0] = "a node that is not an object";
    // The win panel keeps its children; only its image colour becomes a number, which costs it the
    // colour and nothing else.
    children[win]["image"]["color"] = 7;
    std::ofstream(assets / "screens.json") << doc.dump(1);
    Booted b = Boot(assets, work.path);
    ASSERT_NE(b.ui, nullptr);
    // These come from nodes all over the screen file, so finding them set shows that the rest of
    // the tree was still built and wired.
    EXPECT_TRUE(b.ui->mainMenu && b.ui->winPanel && b.ui->losePanel && b.ui->levelTMP && b.ui->inputField);
    EXPECT_EQ(b.ui->winPanel->GetComponent<Image>()->color, content::BadColor());
    EXPECT_EQ(b.ui->losePanel->transform().Find(lostChild), nullptr);
    // Each fault names its node; the nodes that went missing with the lost one are named too.
    auto said = [&](const std::string& a, const std::string& b2) {
        // Both pieces must be in the same line, so a fault is tied to its own node and not to a
        // neighbour's message.
        return std::any_of(b.contentLines.begin(), b.contentLines.end(), [&](const std::string& line) {
            return line.find(a) != std::string::npos && line.find(b2) != std::string::npos;
        });
    };
    EXPECT_TRUE(said("\"LosePanel\"", "is not an object; left out")) << ::testing::PrintToString(b.contentLines);
    EXPECT_TRUE(said("\"WinPanel\"", "= 7 is not a colour")) << ::testing::PrintToString(b.contentLines);
    // Play starts the match.
    GameManager* gm = GameManager::Instance;
    ASSERT_NE(gm, nullptr);
    // The game must remain playable with both faults in place: the match starts and the menu goes
    // away.
    b.ui->OnClickPlay();
    EXPECT_TRUE(GameManager::MatchPlaying);
    EXPECT_FALSE(b.ui->mainMenu->activeSelf());
    // This flag is static and outlives the engine; left on, it would carry a running match into
    // the next test.
    GameManager::MatchPlaying = false;
}

TEST(ContentFiles, TheGeneratorsReproduceTheCommittedFilesByteForByte) {
    Work work;
    const fs::path assets = AssetFolder::Path();
    // All three scripts write into one output folder, laid out like the asset folder, which lets
    // the comparison below pair files by relative path.
    for (const char* script : {"make_levels.py", "make_bowling_levels.py", "make_enemy_cars.py"}) {
        // GF_SOURCE_DIR is a string literal that the compiler joins with its neighbours. Only
        // standard output is discarded, so a script's error messages still appear in the test log.
        const std::string cmd = "python3 " GF_SOURCE_DIR "/scripts/" + std::string(script) + " --out " +
                                (work.path / "out").string() + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(work.path / "out")) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), work.path / "out");
        SCOPED_TRACE(rel.string());
        // Compares whole contents, so even a change in spacing or key order counts as a
        // difference.
        EXPECT_EQ(AtomicFile::Read(e.path().string()), AtomicFile::Read((assets / rel).string()))
            << "run scripts/" << "the generator again and commit what it writes";
        ++compared;
    }
    // Without this count an empty output folder would pass, since the loop would have nothing to
    // compare.
    EXPECT_EQ(compared, 8) << "common, five sports, bonus and the opponents' cars";
}

} // namespace
} // namespace gf
