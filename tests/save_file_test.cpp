// dat.sm on disk: loading without a file, replacing it safely under kills, and keeping damaged files.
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
struct SaveFolder {
    fs::path path;
    std::string previous;
    SaveFolder() {
        path = fs::temp_directory_path() / ("gf-save-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
        previous = DataFolder::Path();
        DataFolder::Set(path.string());
    }
    ~SaveFolder() {
        DataFolder::Set(previous);
        fs::remove_all(path);
    }
    std::string File(const std::string& n) const { return (path / n).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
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

TEST(SaveFile, KillingTheWriterAtAnyMomentLeavesTheOldOrTheNewRecord) {
    SaveFolder dir;
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int lastSeen = -1;
    int advanced = 0;
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetQuiet(true);
            // Carries on from whatever the last writer left.
            for (int n = SaveManager::LoadGameData().gamesPlayed + 1;; ++n) SaveManager::SaveGameData(NthRecord(n));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string path = dir.File("dat.sm");
        if (!fs::exists(path)) {
            ASSERT_EQ(lastSeen, -1) << "the save vanished in round " << round;
            continue;
        }
        const auto bytes = AtomicFile::Read(path);
        ASSERT_TRUE(bytes);
        std::string why;
        const auto d = SaveManager::Decode(*bytes, &why);
        ASSERT_TRUE(d) << "round " << round << ": " << why;
        ASSERT_EQ(*d, NthRecord(d->gamesPlayed)) << "a mixed record in round " << round;
        ASSERT_GE(d->gamesPlayed, lastSeen) << "a save went backwards in round " << round;
        if (d->gamesPlayed > lastSeen) ++advanced;
        lastSeen = d->gamesPlayed;
        // Besides the save, only temporary files of writes cut short (the game clears them at start-up).
        for (const auto& name : dir.Names()) ASSERT_TRUE(name == "dat.sm" || AtomicFile::IsStrayTemporary(name)) << name;
    }
    // Many kills must land after at least one finished write, or the test shows nothing.
    EXPECT_GT(advanced, kRounds / 4) << advanced;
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
