// The files a frame changes reach the disk at its end: each once per run of changes, in the order
// the changes were made, and the failure of one file stops none of the others.
#include "data_folder_rig.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/frame_writes.h"
#include "platform/storage/preference_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace gf {
namespace {

namespace fs = std::filesystem;

// The names renamed into a folder, in the order the kernel saw them.
class MovedInto {
public:
    explicit MovedInto(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~MovedInto() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0) names.emplace_back(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

struct LateWriter : EngineSystem {
    explicit LateWriter(Engine&) {}
    std::function<void()> hook;
    void AfterLateUpdate() override {
        if (hook) hook();
    }
};

std::string FileText(const std::string& path) {
    const auto bytes = AtomicFile::Read(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

TEST(FrameWrites, AFramesChangesReachTheDiskOnceEachAtItsEndInTheOrderMade) {
    testing::TempDataFolder dir("gf-frame-writes");
    MovedInto renames(dir.path);
    ASSERT_TRUE(renames.ok());
    Engine engine;
    Preferences& prefs = engine.System<PreferenceStore>().prefs();
    FrameWrites& writes = engine.System<FrameWrites>();
    auto& late = engine.System<LateWriter>();
    const std::string prefsFile = dir.File("prefs.json"), record = dir.File("record.sm");

    // Outside a frame nothing waits.
    prefs.SetInt("a", 1);
    EXPECT_EQ(renames.Take(), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(Preferences(prefsFile).GetInt("a"), 1);

    std::vector<std::string> duringFrame;
    int onDiskDuringFrame = 0;
    late.hook = [&] {
        prefs.SetInt("a", 2);
        prefs.SetInt("b", 3);
        writes.Write(record, {'r', '1'});
        prefs.SetInt("a", 4);
        prefs.DeleteKey("b");
        duringFrame = renames.Take();
        onDiskDuringFrame = Preferences(prefsFile).GetInt("a");
    };
    engine.Frame(0.02);
    EXPECT_TRUE(duringFrame.empty()) << duringFrame.front() << " was written during the frame";
    EXPECT_EQ(onDiskDuringFrame, 1);
    // The two changes before the record are one write, and so are the two after it.
    EXPECT_EQ(renames.Take(), (std::vector<std::string>{"prefs.json", "record.sm", "prefs.json"}));
    const Preferences after(prefsFile);
    EXPECT_EQ(after.GetInt("a"), 4);
    EXPECT_FALSE(after.HasKey("b"));
    EXPECT_EQ(FileText(record), "r1");

    // A frame that changes nothing writes nothing; a commit in the middle of a frame writes at once.
    late.hook = nullptr;
    engine.Frame(0.02);
    EXPECT_TRUE(renames.Take().empty());
    late.hook = [&] {
        prefs.SetInt("a", 5);
        writes.Commit();
        duringFrame = renames.Take();
    };
    engine.Frame(0.02);
    EXPECT_EQ(duringFrame, std::vector<std::string>{"prefs.json"});
    EXPECT_TRUE(renames.Take().empty());
    EXPECT_EQ(Preferences(prefsFile).GetInt("a"), 5);
}

TEST(FrameWrites, AFileThatCannotBeWrittenStopsNoneOfTheOthers) {
    testing::TempDataFolder dir("gf-frame-writes");
    const std::string first = dir.File("first"), missing = dir.File("no-such-folder/middle"), last = dir.File("last");
    ASSERT_TRUE(AtomicFile::Write(first, std::string("old")));
    Log::SetQuiet(true);
    const int failed = AtomicFile::WriteInOrder({{first, {'n', 'e', 'w'}}, {missing, {'x'}}, {last, {'n', 'e', 'w'}}});
    Log::SetQuiet(false);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(FileText(first), "new");
    EXPECT_EQ(FileText(last), "new");
    EXPECT_NE(Log::LastLine().find(missing), std::string::npos) << Log::LastLine();
    // No temporary file stays behind.
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_FALSE(AtomicFile::IsStrayTemporary(e.path().filename().string())) << e.path();
}

} // namespace
} // namespace gf
