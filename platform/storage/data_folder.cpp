/*
 * Keeps the path of the folder for saved data, creates it, guards it with a lock file and clears
 * out leftover temporaries. The path is worked out from the environment on first use and Set
 * replaces it for all later calls. Ensure should come before Lock, which cannot create its file in
 * a folder that does not exist. Flush runs a hook, if one was given, after files have been
 * replaced.
 */
#include "platform/storage/data_folder.h"

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace gf::DataFolder {

namespace {
std::string& Current() {
    // Runs once, on first use; a variable that is set but empty counts as unset.
    static std::string path = [] {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/gearfling";
        if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/gearfling";
        return std::string("./gearfling-data");
    }();
    return path;
}
std::function<void()>& FlushHook() {
    static std::function<void()> hook;
    return hook;
}

constexpr const char* kLockName = "gearfling.lock";
} // namespace

const std::string& Path() { return Current(); }
void Set(const std::string& folder) { Current() = folder; }

bool Ensure() {
    std::error_code ec;
    // A folder that already exists is no error, so this can be called again.
    std::filesystem::create_directories(Current(), ec);
    if (ec) {
        Log::Error("cannot create the data folder " + Current() + ": " + ec.message() + "; progress cannot be saved");
        return false;
    }
    return true;
}

std::string File(const std::string& name) { return (std::filesystem::path(Current()) / name).string(); }

void Flush() {
    if (FlushHook()) FlushHook()();
}
void SetFlush(std::function<void()> flush) { FlushHook() = std::move(flush); }
LockResult Lock(std::string* why) {
    const std::string path = File(kLockName);
    // Kept open for the rest of the process: closing it would drop the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return LockResult::Failed;
    }
    // Does not wait: a lock held elsewhere fails at once with EWOULDBLOCK.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            char pid[32] = {};
            // The holder's process id is only for the message; an empty file still gives Busy.
            const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
            std::string holder(pid, n > 0 ? static_cast<size_t>(n) : 0);
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
            if (why) *why = holder.empty() ? "another process holds " + path : "process " + holder + " holds " + path;
            ::close(fd);
            return LockResult::Busy;
        }
        if (why) *why = "cannot lock " + path + ": " + std::strerror(err);
        ::close(fd);
        return LockResult::Failed;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter id would leave old digits behind: "99" over "12345" would read
    // as 99, then 45 on the next line. A failed write does not matter, since the lock itself does
    // the guarding.
    if (::ftruncate(fd, 0) == 0) (void)::pwrite(fd, pid.data(), pid.size(), 0);
    return LockResult::Locked;
}

// Call this only while no other process writes here, so after Lock: a temporary still being
// written has the same kind of name and would be removed.
void RemoveStrayTemporaries() {
    std::error_code ec;
    // If the folder cannot be opened, the loop has nothing to visit.
    for (const auto& entry : std::filesystem::directory_iterator(Current(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!AtomicFile::IsStrayTemporary(name)) continue;
        std::error_code rm;
        std::filesystem::remove(entry.path(), rm);
        if (!rm) Log::Info("removed " + name + ", left by a write that was cut short");
    }
}

} // namespace gf::DataFolder
