// The game binary with its save file: the game manager in the scene loads dat.sm from --data-dir,
// fits and rewrites it, and keeps a damaged one aside.
#include "game_binary.h"
#include "game/save_manager.h"
#include "platform/storage/atomic_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

namespace fs = std::filesystem;

GameRun Gearfling(const std::string& dataDir) {
    return RunGame("--headless --seconds 1 --seed 3 --data-dir " + dataDir, true);
}

struct DataDir {
    fs::path path = fs::temp_directory_path() / ("gf-headless-save-" + std::to_string(::getpid()));
    DataDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DataDir() { fs::remove_all(path); }
    std::string Save() const { return (path / "dat.sm").string(); }
};

TEST(HeadlessSave, FirstRunWritesNoSaveAndASavedRecordIsFittedAndRewritten) {
    DataDir dir;
    GameRun first = Gearfling(dir.path.string());
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_EQ(first.output.find("the scene has no"), std::string::npos) << first.output;  // the scene is complete
    EXPECT_FALSE(fs::exists(dir.Save()));

    // A record from a build with fewer cars: the list grows to the game's 35 and the file is written.
    SaveData d;
    d.level = 17;
    d.coin = 250;
    d.playerName = "Léa";
    d.unlockCars = std::make_shared<FlagList>(30, false);
    (*d.unlockCars)[0] = (*d.unlockCars)[29] = true;
    ASSERT_TRUE(AtomicFile::Write(dir.Save(), SaveManager::Encode(d)));
    GameRun second = Gearfling(dir.path.string());
    ASSERT_EQ(second.code, 0) << second.output;
    const auto bytes = AtomicFile::Read(dir.Save());
    ASSERT_TRUE(bytes);
    const auto back = SaveManager::Decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 17);
    EXPECT_EQ(back->coin, 250);
    EXPECT_EQ(back->playerName, "Léa");
    ASSERT_EQ(back->unlockCars->size(), 35u);
    EXPECT_TRUE((*back->unlockCars)[29]);
    EXPECT_FALSE((*back->unlockCars)[30]);
}

TEST(HeadlessSave, DamagedSaveIsMovedAsideWithOneLogLine) {
    DataDir dir;
    const std::string junk = "not a save at all";
    ASSERT_TRUE(AtomicFile::Write(dir.Save(), junk));
    GameRun r = Gearfling(dir.path.string());
    ASSERT_EQ(r.code, 0) << r.output;
    size_t lines = 0;
    for (size_t at = r.output.find("dat.sm.damaged"); at != std::string::npos; at = r.output.find("dat.sm.damaged", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.output;
    EXPECT_FALSE(fs::exists(dir.Save()));
    EXPECT_EQ(AtomicFile::Read((dir.path / "dat.sm.damaged").string()), std::vector<uint8_t>(junk.begin(), junk.end()));
    // The log file in the data folder has the line too.
    const auto log = AtomicFile::Read((dir.path / "gearfling.log").string());
    ASSERT_TRUE(log);
    EXPECT_NE(std::string(log->begin(), log->end()).find("cannot be read"), std::string::npos);
}

TEST(HeadlessSave, ImportInstallsOnlyASaveAndKeepsTheOneItReplaces) {
    DataDir dir;
    SaveData mine;
    mine.level = 5;
    const auto mineBytes = SaveManager::Encode(mine);
    ASSERT_TRUE(AtomicFile::Write(dir.Save(), mineBytes));
    SaveData theirs;
    theirs.level = 17;
    theirs.coin = 90;
    const std::string import = (dir.path / "from-the-phone.sm").string();
    ASSERT_TRUE(AtomicFile::Write(import, SaveManager::Encode(theirs)));
    const auto Level = [&] {
        const auto bytes = AtomicFile::Read(dir.Save());
        const auto d = bytes ? SaveManager::Decode(*bytes) : std::nullopt;
        return d ? d->level : -1;
    };

    GameRun r = RunGame("--headless --seconds 0.2 --data-dir " + dir.path.string() + " --import-save " + import, true);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Level(), 17) << r.output;
    EXPECT_EQ(AtomicFile::Read(dir.Save() + ".before-import"), mineBytes);

    // Anything that does not read as a save is refused with a line, and the progress stays.
    const std::string junk = (dir.path / "holiday.jpg").string();
    ASSERT_TRUE(AtomicFile::Write(junk, std::string("\xff\xd8\xff\xe0 not a save")));
    for (const std::string& file : {junk, (dir.path / "missing.sm").string()}) {
        r = RunGame("--headless --seconds 0.2 --data-dir " + dir.path.string() + " --import-save " + file, true);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("the current progress stays"), std::string::npos) << r.output;
        EXPECT_EQ(Level(), 17);
    }
}

} // namespace
} // namespace gf
