// Two copies of the game on one data folder: the second says that the game is already running and
// leaves without writing, and the first one's save never goes backwards.
#include "game/save_manager.h"
#include "game_binary.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct CopiesFolder {
    fs::path path = fs::temp_directory_path() / ("gf-two-copies-" + std::to_string(::getpid()));
    CopiesFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~CopiesFolder() { fs::remove_all(path); }
    std::string File(const std::string& n) const { return (path / n).string(); }
};

// Starts the game in the background, its output thrown away.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> all{GF_GEARFLING_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&io);
    return pid;
}

// Polls until `ready` holds; the wait is long because a loaded machine may be slow, never because it matters.
template <class Ready>
bool WaitFor(Ready ready) {
    for (auto deadline = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < deadline;) {
        if (ready()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// The games-played count of the save on disk, or -1 when there is none yet.
int GamesPlayed(const CopiesFolder& dir) {
    const auto bytes = AtomicFile::Read(dir.File("dat.sm"));
    if (!bytes) return -1;
    const auto d = SaveManager::Decode(*bytes);
    EXPECT_TRUE(d) << "the save on disk is damaged";
    return d ? d->gamesPlayed : -2;
}

TEST(TwoCopies, TheSecondCopySaysSoAndTheFirstOnesSaveNeverGoesBackwards) {
    CopiesFolder dir;
    const pid_t first = Spawn({"--headless", "--autoplay", "--matches", "100000", "--seed", "6", "--data-dir", dir.path.string()});
    ASSERT_GT(first, 0);
    const std::string pid = std::to_string(first) + "\n";
    ASSERT_TRUE(WaitFor([&] {
        const auto lock = AtomicFile::Read(dir.File("gearfling.lock"));
        return lock && std::string(lock->begin(), lock->end()) == pid && GamesPlayed(dir) >= 1;
    })) << "the first copy never took the folder or never played";

    int last = GamesPlayed(dir);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const GameRun second = RunGame("--headless --autoplay --matches 2 --seed 7 --data-dir " + dir.path.string(), true);
        EXPECT_EQ(second.code, 4) << second.output;
        EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
        EXPECT_NE(second.output.find("process " + std::to_string(first)), std::string::npos) << second.output;
        const int now = GamesPlayed(dir);
        EXPECT_GE(now, last) << "the save went backwards";
        last = now;
    }
    // Copy one plays on meanwhile.
    EXPECT_TRUE(WaitFor([&] { return GamesPlayed(dir) > last; }));

    // Killed at any moment, copy one leaves the folder to the next copy, which carries on from its progress.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    last = GamesPlayed(dir);
    const GameRun next = RunGame("--headless --seconds 1 --seed 8 --data-dir " + dir.path.string(), true);
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_EQ(GamesPlayed(dir), last);
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_FALSE(AtomicFile::IsStrayTemporary(e.path().filename().string())) << e.path();
    const auto log = AtomicFile::Read(dir.File("gearfling.log"));
    ASSERT_TRUE(log);
    EXPECT_NE(std::string(log->begin(), log->end()).find("already running"), std::string::npos);
}

TEST(TwoCopies, TheSecondCopyWritesNothingButItsLogLine) {
    CopiesFolder dir;
    // Another process holds the folder: a child of this test that only takes the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        DataFolder::Set(dir.path.string());
        const char ok = DataFolder::Lock() == DataFolder::LockResult::Locked ? 'y' : 'n';
        (void)::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    const GameRun second = RunGame("--headless --autoplay --matches 1 --seed 7 --data-dir " + dir.path.string(), true);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(second.code, 4) << second.output;
    EXPECT_NE(second.output.find("Gearfling is already running with the data folder"), std::string::npos) << second.output;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"gearfling.lock", "gearfling.log"}));
}

} // namespace
} // namespace gf
