// The preference store: survives a restart, and a kill in the middle of a write never leaves it unreadable.
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/preferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gf {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("gf-prefs-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string File(const std::string& n) const { return (path / n).string(); }
};

TEST(Preferences, SurviveARestart) {
    TempDir dir;
    {
        Preferences p(dir.File("prefs.json"));
        p.SetInt("TotalCoinsCollected", 1250);
        p.SetString("name", "Ünïcødé 名前");
        p.SetString("odd", std::string("bad\xff\xfe byte"));  // a strange byte must not stop the write
    }
    Preferences again(dir.File("prefs.json"));
    EXPECT_EQ(again.GetInt("TotalCoinsCollected"), 1250);
    EXPECT_EQ(again.GetString("name"), "Ünïcødé 名前");
    EXPECT_TRUE(again.HasKey("odd"));
    EXPECT_EQ(again.GetInt("missing", 7), 7);
    again.DeleteKey("TotalCoinsCollected");
    EXPECT_FALSE(Preferences(dir.File("prefs.json")).HasKey("TotalCoinsCollected"));
}

TEST(Preferences, DamagedFileIsMovedAsideAndStartsEmpty) {
    TempDir dir;
    ASSERT_TRUE(AtomicFile::Write(dir.File("prefs.json"), std::string("{\"ints\": {\"a\": 1")));
    Log::SetQuiet(true);
    Preferences p(dir.File("prefs.json"));
    Log::SetQuiet(false);
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_TRUE(fs::exists(dir.File("prefs.json.damaged")));
    EXPECT_NE(Log::LastLine().find("damaged"), std::string::npos);
}

TEST(Preferences, KillDuringWritesNeverLeavesAnUnreadableFile) {
    TempDir dir;
    const std::string file = dir.File("prefs.json");
    const std::string padding(4000, 'x');  // big enough that a torn write would show
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int lastSeen = -1;
    // A loaded machine (or a sanitizer build) can be slow enough that no write finishes within the
    // short delays; extra rounds with longer delays then make sure finished writes are also seen.
    for (int round = 0; round < 120 || (lastSeen <= 0 && round < 160); ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetQuiet(true);
            Preferences p(file);
            for (int i = p.GetInt("n", 0) + 1;; ++i) {
                p.SetString("pad", padding + std::to_string(i));
                p.SetInt("n", i);
            }
        }
        const int delay = round < 120 ? delayUs(rng) : 20000 * (round - 119);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_FALSE(fs::exists(file + ".damaged")) << "round " << round;
        Preferences check(file);
        const int n = check.GetInt("n", 0);
        ASSERT_GE(n, lastSeen > 0 ? lastSeen : 0) << "a write went backwards in round " << round;
        lastSeen = n;
    }
    EXPECT_GT(lastSeen, 0);
}

} // namespace
} // namespace gf
