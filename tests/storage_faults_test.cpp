// Files in the data folder that are huge, unreadable, damaged over and over, or hold odd values:
// the game reads them within bounds, keeps every damaged one, and never writes over a save it
// could not open.
#include "data_folder_rig.h"
#include "game/save_manager.h"
#include "game_binary.h"
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

namespace fs = std::filesystem;

struct Folder : testing::TempDataFolder {
    Folder() : TempDataFolder("gf-faults") {
        // Open to the unprivileged user that the unreadable-file tests run as.
        fs::permissions(path, fs::perms::all);
        Log::SetQuiet(true);
    }
    ~Folder() { Log::SetQuiet(false); }
};

std::vector<uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Runs `body` in a child process that cannot read a file whose mode is 000: as root it first
// becomes the unprivileged user "nobody". Returns the child's exit code.
int AsUnprivileged(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StorageFaults, AHugeSaveIsMovedAsideWithoutBeingRead) {
    Folder dir;
    // Three gigabytes that take no room: a sparse file.
    {
        std::ofstream(dir.File("dat.sm")).put('x');
    }
    fs::resize_file(dir.File("dat.sm"), 3ull << 30);
    const int before = Log::LineCount();
    const SaveData d = SaveManager::LoadGameData();
    EXPECT_EQ(d, SaveData{});
    EXPECT_EQ(Log::LineCount(), before + 1);
    EXPECT_NE(Log::LastLine().find("3221225472 bytes"), std::string::npos) << Log::LastLine();
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"dat.sm.damaged"});
    EXPECT_EQ(fs::file_size(dir.File("dat.sm.damaged")), 3ull << 30);
    // The next start is a first run with nothing left to trip over.
    EXPECT_EQ(SaveManager::LoadGameData(), SaveData{});
    EXPECT_EQ(Log::LineCount(), before + 1);
}

TEST(StorageFaults, ReadsStopAtTheirLimitWhateverThePathHolds) {
    Folder dir;
    using Status = AtomicFile::Contents::Status;
    ASSERT_TRUE(AtomicFile::Write(dir.File("small"), std::string(100, 'a')));
    fs::create_directory(dir.File("folder"));
    const struct {
        const char* name;
        std::string path;
        Status status;
    } cases[] = {
        {"within the limit", dir.File("small"), Status::Ok},
        {"one byte over", dir.File("small"), Status::TooLarge},
        {"no file", dir.File("none"), Status::Missing},
        {"a folder", dir.File("folder"), Status::Unreadable},
        {"a device that never ends", "/dev/zero", Status::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t limit = std::string(c.name) == "one byte over" ? 99 : 100;
        const AtomicFile::Contents got = AtomicFile::ReadAtMost(c.path, limit);
        EXPECT_EQ(got.status, c.status) << got.error;
        EXPECT_EQ(got.bytes.size(), c.status == Status::Ok ? 100u : 0u);
    }
}

TEST(StorageFaults, AnUnreadableSaveIsLeftWhereItIsAndNeverWrittenOver) {
    Folder dir;
    SaveData progress;
    progress.level = 40;
    progress.coin = 900;
    const auto bytes = SaveManager::Encode(progress);
    ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm"), bytes));
    fs::permissions(dir.File("dat.sm"), fs::perms::none);
    const int code = AsUnprivileged([] {
        bool writable = true;
        const SaveData d = SaveManager::LoadGameData(&writable);
        if (writable) return 1;
        if (!(d == SaveData{})) return 2;
        if (Log::LastLine().find("cannot be opened") == std::string::npos) return 3;
        return AtomicFile::Exists(SaveManager::Path()) ? 0 : 4;
    });
    ASSERT_NE(code, 90) << "cannot become an unprivileged user";
    EXPECT_EQ(code, 0);

    // The whole game: a match played, coins paid, and the save still holds the old progress.
    const std::string bin = GF_GEARFLING_BIN;
    const std::string data = dir.path.string();
    const int game = AsUnprivileged([&] {
        const std::string cmd = bin + " --headless --autoplay --matches 1 --seed 4 --data-dir " + data + " >/dev/null 2>&1";
        return WEXITSTATUS(std::system(cmd.c_str()));
    });
    EXPECT_EQ(game, 0);
    fs::permissions(dir.File("dat.sm"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm")), bytes);
    const auto log = AtomicFile::Read(dir.File("gearfling.log"));
    ASSERT_TRUE(log);
    EXPECT_NE(std::string(log->begin(), log->end()).find("cannot be opened"), std::string::npos);
}

TEST(StorageFaults, EveryDamagedFileIsKeptHoweverManyThereAre) {
    Folder dir;
    // Earlier damaged saves, numbered well past any small limit.
    ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm.damaged"), std::string("0")));
    for (int n = 2; n <= 1001; ++n) ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm.damaged-" + std::to_string(n)), std::to_string(n)));
    ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm"), std::string("newest junk")));
    EXPECT_EQ(SaveManager::LoadGameData(), SaveData{});
    EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm.damaged-1002")), BytesOf("newest junk"));
    EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm.damaged-1001")), BytesOf("1001"));
    EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm.damaged")), BytesOf("0"));

    // The preference file too: each damaged one goes to a name of its own.
    for (const char* junk : {"{\"ints\":", "[1, 2]", "not json"}) {
        ASSERT_TRUE(AtomicFile::Write(dir.File("prefs.json"), std::string(junk)));
        Preferences p(dir.File("prefs.json"));
        EXPECT_FALSE(p.HasKey("a"));
    }
    EXPECT_EQ(AtomicFile::Read(dir.File("prefs.json.damaged")), BytesOf("{\"ints\":"));
    EXPECT_EQ(AtomicFile::Read(dir.File("prefs.json.damaged-2")), BytesOf("[1, 2]"));
    EXPECT_EQ(AtomicFile::Read(dir.File("prefs.json.damaged-3")), BytesOf("not json"));
}

TEST(StorageFaults, AnOddPreferenceValueIsDroppedAloneAndAnUnreadableFileKept) {
    Folder dir;
    const std::string file = dir.File("prefs.json");
    ASSERT_TRUE(AtomicFile::Write(file, std::string(R"({"ints": {"TotalCoinsCollected": 1e20, "Chests": 3, "FirstPlay": "1",
        "Big": 4294967296, "Low": -2147483648}, "strings": {"ReturnTomorrow": 7, "name": "Zoë"}})")));
    const int before = Log::LineCount();
    {
        Preferences p(file);
        EXPECT_FALSE(p.HasKey("TotalCoinsCollected"));
        EXPECT_FALSE(p.HasKey("FirstPlay"));
        EXPECT_FALSE(p.HasKey("Big"));
        EXPECT_FALSE(p.HasKey("ReturnTomorrow"));
        EXPECT_EQ(p.GetInt("Chests"), 3);
        EXPECT_EQ(p.GetInt("Low"), -2147483647 - 1);
        EXPECT_EQ(p.GetString("name"), "Zoë");
        EXPECT_EQ(Log::LineCount(), before + 4);  // one line per dropped value
    }
    EXPECT_FALSE(fs::exists(file + ".damaged"));

    // A preference file that cannot be opened is never replaced by an empty one.
    ASSERT_TRUE(AtomicFile::Write(file, std::string(R"({"ints": {"Chests": 9}, "strings": {}})")));
    const auto kept = AtomicFile::Read(file);
    fs::permissions(file, fs::perms::none);
    const int code = AsUnprivileged([&] {
        Preferences p(file);
        p.SetInt("Chests", 10);
        return !p.writable() && p.GetInt("Chests") == 10 ? 0 : 1;
    });
    ASSERT_NE(code, 90) << "cannot become an unprivileged user";
    EXPECT_EQ(code, 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(AtomicFile::Read(file), kept);
}

} // namespace
} // namespace gf
