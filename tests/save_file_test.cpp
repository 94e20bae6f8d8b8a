// dat.sm on disk: loading without a file, replacing it safely under kills, and keeping damaged files.
#include "data_folder_rig.h"
#include "game/save_manager.h"
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/nrbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

namespace fs = std::filesystem;

// A data folder of its own for each test.
struct SaveFolder : testing::TempDataFolder {
    SaveFolder() : TempDataFolder("gf-save") {}
};

TEST(SaveFile, NoFileGivesTheFirstRunRecordAndWritesNothing) {
    SaveFolder dir;
    EXPECT_EQ(SaveManager::Path(), dir.File("dat.sm"));
    const SaveData d = SaveManager::LoadGameData();
    EXPECT_EQ(d, SaveData{});
    EXPECT_EQ(d.level, 1);
    EXPECT_EQ(d.playerName, "Player");
    EXPECT_EQ(d.unlockCars->size(), 35u);
    EXPECT_TRUE(dir.Names().empty());

    SaveData changed;
    changed.level = 7;
    changed.playerName = "Zoë";
    ASSERT_TRUE(SaveManager::SaveGameData(changed));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"dat.sm"});  // no temporary file left behind
    EXPECT_EQ(SaveManager::LoadGameData(), changed);
}

// The record a writer stores as its n-th save: the name, the car list and the count all follow n,
// so a record put together from two writes shows.
SaveData NthRecord(int n) {
    SaveData d;
    d.gamesPlayed = n;
    d.coin = n * 7;
    d.playerName = std::string(20000 + n % 997, static_cast<char>('a' + n % 26));
    d.unlockCars = std::make_shared<FlagList>(35 + n % 50, n % 2 == 0);
    return d;
}

// The writer's side of the kill test: reports 'S' on the pipe before each save and 'D' after it,
// and writes until it is killed.
[[noreturn]] void WriteUntilKilled(int reports) {
    Log::SetQuiet(true);
    auto report = [reports](char c) {
        if (::write(reports, &c, 1) != 1) ::_exit(1);
    };
    // Carries on from whatever the last writer left.
    for (int n = SaveManager::LoadGameData().gamesPlayed + 1;; ++n) {
        report('S');
        SaveManager::SaveGameData(NthRecord(n));
        report('D');
    }
}

// The next report of the writer; 0 when it sent nothing for a whole minute (it hangs).
char NextReport(int reports) {
    pollfd p{reports, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 60000) != 1 || ::read(reports, &c, 1) != 1) return 0;
    return c;
}

// Kill moments follow the writer's own progress, not the clock: each round waits for the start of
// the writer's first, second or third save and then lets a random share of one save's measured
// length pass. So kills land inside a save and after a finished one on a slow core as on a fast one.
TEST(SaveFile, KillingTheWriterAtAnyMomentLeavesTheOldOrTheNewRecord) {
    using Clock = std::chrono::steady_clock;
    SaveFolder dir;
    const std::string path = dir.File("dat.sm");
    // Every write has a temporary file of its own, and one cut short leaves it behind.
    auto strays = [&dir] {
        const auto names = dir.Names();
        return std::count_if(names.begin(), names.end(), [](const std::string& n) { return AtomicFile::IsStrayTemporary(n); });
    };
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> saveToCut(1, 3);
    std::uniform_real_distribution<double> share(0.0, 1.6);
    double saveSeconds = -1.0;  // a running mean of the writer's save length
    int lastSeen = -1, cutInside = 0, cutAfter = 0, round = 0;
    constexpr int kEach = 25, kMinRounds = 100, kMaxRounds = 3000;
    for (; round < kMaxRounds && (round < kMinRounds || cutInside < kEach || cutAfter < kEach); ++round) {
        const auto straysBefore = strays();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            WriteUntilKilled(fds[1]);
        }
        ::close(fds[1]);
        const int cut = saveToCut(rng);
        Clock::time_point started;
        for (int starts = 0; starts < cut;) {
            const char c = NextReport(fds[0]);
            ASSERT_NE(c, 0) << "the writer reported nothing for a minute in round " << round;
            if (c == 'S') {
                ++starts;
                started = Clock::now();
            } else {
                const double s = std::chrono::duration<double>(Clock::now() - started).count();
                saveSeconds = saveSeconds < 0.0 ? s : 0.9 * saveSeconds + 0.1 * s;
            }
        }
        if (saveSeconds > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(share(rng) * saveSeconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);

        // A new temporary file left behind is the one of the save the kill cut short.
        const bool inside = strays() > straysBefore;
        if (cut > 1) ++(inside ? cutInside : cutAfter);
        if (!fs::exists(path)) {
            ASSERT_EQ(lastSeen, -1) << "the save vanished in round " << round;
            ASSERT_EQ(cut, 1) << "a finished save is missing in round " << round;
            continue;
        }
        const auto bytes = AtomicFile::Read(path);
        ASSERT_TRUE(bytes);
        std::string why;
        const auto d = SaveManager::Decode(*bytes, &why);
        ASSERT_TRUE(d) << "round " << round << ": " << why;
        ASSERT_EQ(*d, NthRecord(d->gamesPlayed)) << "a mixed record in round " << round;
        ASSERT_GE(d->gamesPlayed, lastSeen) << "a save went backwards in round " << round;
        if (cut > 1) {
            ASSERT_GT(d->gamesPlayed, lastSeen) << "a finished save is missing in round " << round;
        }
        lastSeen = d->gamesPlayed;
        // Besides the save, only temporary files of writes cut short (the game clears them at start-up).
        for (const auto& name : dir.Names()) ASSERT_TRUE(name == "dat.sm" || AtomicFile::IsStrayTemporary(name)) << name;
    }
    EXPECT_GE(cutInside, kEach) << "kills inside a save, of " << round << " rounds";
    EXPECT_GE(cutAfter, kEach) << "kills after a finished save, of " << round << " rounds";
    Log::SetQuiet(true);
    EXPECT_EQ(SaveManager::LoadGameData(), NthRecord(lastSeen));
    Log::SetQuiet(false);
    EXPECT_FALSE(fs::exists(dir.File("dat.sm.damaged")));
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(SaveFile, UnreadableFileIsMovedAsideLoggedOnceAndTheGameStartsAfresh) {
    const auto golden = SaveManager::Encode(SaveData{});
    auto flipped = golden;
    flipped[22] ^= 0x80;  // the library name's length now claims more than the file holds
    auto truncated = golden;
    truncated.resize(golden.size() / 2);
    const auto otherType = [] {
        nrbf::Writer w;
        w.SerializationHeader(1);
        w.BinaryLibrary(2, "Other");
        w.ClassWithMembersAndTypes(
            {1, "Settings", {{"volume", nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}, 0}}, 2, true});
        w.Value(nrbf::Primitive::Int32(5));
        w.MessageEnd();
        return w.Take();
    }();
    auto hugeCarList = golden;
    const size_t carsLength = golden.size() - 1 - 35 - 5;
    hugeCarList[carsLength + 3] = 0x7f;  // 2^31 - 1 flags claimed

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", truncated},
        {"bit-flipped length", flipped},
        {"another type", otherType},
        {"absurd count", hugeCarList},
        {"text", Bytes("{\"level\": 12}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFolder dir;
        ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm"), c.bytes));
        const int linesBefore = Log::LineCount();
        Log::SetQuiet(true);
        const SaveData d = SaveManager::LoadGameData();
        Log::SetQuiet(false);
        EXPECT_EQ(d, SaveData{});
        EXPECT_EQ(Log::LineCount(), linesBefore + 1);
        EXPECT_NE(Log::LastLine().find("dat.sm.damaged"), std::string::npos) << Log::LastLine();
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"dat.sm.damaged"});
        EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm.damaged")), c.bytes);  // kept as it was
    }
}

TEST(SaveFile, LaterDamagedFilesNeverOverwriteEarlierOnes) {
    SaveFolder dir;
    Log::SetQuiet(true);
    for (const char* junk : {"first", "second", "third"}) {
        ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm"), std::string(junk)));
        EXPECT_EQ(SaveManager::LoadGameData(), SaveData{});
    }
    Log::SetQuiet(false);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dat.sm.damaged", "dat.sm.damaged-2", "dat.sm.damaged-3"}));
    EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm.damaged")), Bytes("first"));
    EXPECT_EQ(AtomicFile::Read(dir.File("dat.sm.damaged-3")), Bytes("third"));

    // The next save is a sound file again, and the damaged ones stay.
    SaveData d;
    d.coin = 40;
    ASSERT_TRUE(SaveManager::SaveGameData(d));
    EXPECT_EQ(SaveManager::LoadGameData(), d);
    EXPECT_EQ(dir.Names().size(), 4u);
}

TEST(SaveFile, ReadableRecordWithOutOfRangeSportIsFitted) {
    // A record another build wrote with a sport flag list of 3 and a sport number past Golf.
    SaveFolder dir;
    SaveData odd;
    odd.progress = std::make_shared<FlagList>(FlagList{true, true, false});
    odd.gameMode = static_cast<GameMode>(9);
    odd.level = 30;
    ASSERT_TRUE(AtomicFile::Write(dir.File("dat.sm"), SaveManager::Encode(odd)));
    Log::SetQuiet(true);
    const SaveData d = SaveManager::LoadGameData();
    Log::SetQuiet(false);
    EXPECT_EQ(d.level, 30);
    EXPECT_EQ(*d.progress, (FlagList{true, true, false, false, false}));
    EXPECT_EQ(d.gameMode, GameMode::Soccer);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"dat.sm"});
}

TEST(SaveFile, FailedWriteKeepsThePreviousRecord) {
    SaveFolder dir;
    SaveData first;
    first.coin = 10;
    ASSERT_TRUE(SaveManager::SaveGameData(first));
    // A file-size limit makes the write fail half-way, as a full disk would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Log::SetQuiet(true);
        SaveData second;
        second.coin = 20;
        second.playerName = std::string(4096, 'x');
        const bool saved = SaveManager::SaveGameData(second);
        ::_exit(!saved && Log::LastLine().find("dat.sm") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail, or failed without a log line";
    EXPECT_EQ(SaveManager::LoadGameData(), first);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"dat.sm"});  // the failed write's temporary file went too
}

} // namespace
} // namespace gf
