// The preference store: survives a restart, and a kill in the middle of a write never leaves it unreadable.
#include "writer_killer.h"

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/preferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace gf {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own, named from the process id and a clock reading and
// deleted with the object. The tests write through one store, or write a broken file directly,
// then open another store on the same path, so what they check has been through the disk. The kill
// test repeats this over many rounds with a counter that may only grow.
struct PrefsFolder {
    fs::path path;
    PrefsFolder() {
        path = fs::temp_directory_path() / ("gf-prefs-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~PrefsFolder() { fs::remove_all(path); }
    std::string File(const std::string& n) const { return (path / n).string(); }
};

TEST(Preferences, SurviveARestart) {
    PrefsFolder dir;
    {
        Preferences p(dir.File("prefs.json"));
        p.SetInt("TotalCoinsCollected", 1250);
        p.SetString("name", "Ünïcødé 名前");
        // These two bytes can never occur in UTF-8. Only the key is checked afterwards, not the
        // text that comes back.
        p.SetString("odd", std::string("bad\xff\xfe byte"));  // a strange byte must not stop the write
    }
    Preferences again(dir.File("prefs.json"));
    EXPECT_EQ(again.GetInt("TotalCoinsCollected"), 1250);
    EXPECT_EQ(again.GetString("name"), "Ünïcødé 名前");
    EXPECT_TRUE(again.HasKey("odd"));
    EXPECT_EQ(again.GetInt("missing", 7), 7);
    again.DeleteKey("TotalCoinsCollected");
    // A third store reads the file while the second is still open, so the deletion must already be
    // on disk without a separate save call.
    EXPECT_FALSE(Preferences(dir.File("prefs.json")).HasKey("TotalCoinsCollected"));
}

TEST(Preferences, DamagedFileIsMovedAsideAndStartsEmpty) {
    PrefsFolder dir;
    // The JSON stops before its closing braces, as a half-written file would.
    ASSERT_TRUE(AtomicFile::Write(dir.File("prefs.json"), std::string("{\"ints\": {\"a\": 1")));
    // Quiet hides the expected message, yet LastLine still returns it below.
    Log::SetQuiet(true);
    Preferences p(dir.File("prefs.json"));
    Log::SetQuiet(false);
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_TRUE(fs::exists(dir.File("prefs.json.damaged")));
    EXPECT_NE(Log::LastLine().find("damaged"), std::string::npos);
}

TEST(Preferences, KillDuringWritesNeverLeavesAnUnreadableFile) {
    PrefsFolder dir;
    const std::string file = dir.File("prefs.json");
    const std::string padding(4000, 'x');  // big enough that a torn write would show
    testing::WriterKiller killer(1234, 60, 15);
    int lastSeen = 0;
    while (killer.MoreRounds()) {
        const int round = killer.rounds();
        // Listed before the round, so files left by earlier kills are not counted as new.
        const auto before = testing::OtherFiles(dir.path, "prefs.json");
        const int cut = killer.Round([&file, &padding] {
            Log::SetQuiet(true);
            auto p = std::make_shared<Preferences>(file);
            // Counting goes on from the stored number, so n rises across rounds as well as within
            // one.
            int i = p->GetInt("n", 0);
            // The step shares ownership of the store, which keeps it alive after the outer lambda
            // returns.
            return [p, i, &padding]() mutable {
                ++i;
                p->SetString("pad", padding + std::to_string(i));
                p->SetInt("n", i);
            };
        });
        ASSERT_GT(cut, 0) << "the writer reported nothing for a minute in round " << round;
        // A temporary file the kill left behind is the cut save's own.
        killer.Count(cut, testing::AnyNew(before, testing::OtherFiles(dir.path, "prefs.json")));
        ASSERT_FALSE(fs::exists(file + ".damaged")) << "round " << round;
        Preferences check(file);
        const int n = check.GetInt("n", 0);
        // A store that found its file damaged would start empty and read 0, which fails here once
        // any save has been seen.
        ASSERT_GE(n, lastSeen) << "a write went backwards in round " << round;
        // If the first save was the one cut, n may stand still. From the second on, at least one
        // finished: with lastSeen 5 and cut 3, saves 6 and 7 were complete, so n must be above 5.
        if (cut > 1) {
            ASSERT_GT(n, lastSeen) << "a finished save is missing in round " << round;
        }
        lastSeen = n;
    }
    EXPECT_TRUE(killer.Covered()) << killer.Summary();
}

} // namespace
} // namespace gf
