/*
 * Writes log lines to stderr and to an optional file, one at a time under a mutex. While a thread
 * has a HeldLines in force, its lines collect there instead, and Release writes them out in order.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace gf::Log {

namespace {
struct State {
    std::FILE* file = nullptr;
    bool quiet = false;
    std::string last;
    int count = 0;
    ~State() { if (file) std::fclose(file); }
};
State& S() {
    // Built on first use, so logging also works while other static objects are being constructed.
    static State s;
    return s;
}
// Whole lines from several threads, never parts of two mixed.
std::mutex& M() {
    static std::mutex m;
    return m;
}
thread_local std::vector<std::pair<const char*, std::string>>* tHeld = nullptr;

void Write(const char* level, const std::string& message) {
    // tHeld belongs to this thread, so no lock is needed. Held lines do not reach LastLine() or
    // LineCount() until they are written.
    if (tHeld) {
        tHeld->emplace_back(level, message);
        return;
    }
    std::lock_guard lock(M());
    auto& s = S();
    s.last = message;
    ++s.count;
    if (!s.quiet) std::fprintf(stderr, "[%s] %s\n", level, message.c_str());
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", level, message.c_str());
        // Flushed per line, so that a later crash does not lose it.
        std::fflush(s.file);
    }
}
} // namespace

void Info(const std::string& m) { Write("info", m); }
void Warn(const std::string& m) { Write("warn", m); }
void Error(const std::string& m) { Write("error", m); }

void SetFile(const std::string& path) {
    std::unique_lock lock(M());
    auto& s = S();
    if (s.file) { std::fclose(s.file); s.file = nullptr; }
    if (path.empty()) return;
    s.file = std::fopen(path.c_str(), "a");
    // Write takes the same mutex, which is not recursive; calling it with the lock held would
    // deadlock.
    lock.unlock();
    if (!s.file) Write("warn", "cannot open the log file " + path);
}

void SetQuiet(bool quiet) { S().quiet = quiet; }
const std::string& LastLine() { return S().last; }
int LineCount() { return S().count; }

void HeldLines::Hold() { tHeld = &lines_; }

void HeldLines::Release() {
    // Must come before the loop, or Write would append to lines_ while the loop reads it.
    if (tHeld == &lines_) tHeld = nullptr;
    for (const auto& [level, message] : lines_) Write(level, message);
    lines_.clear();
}

} // namespace gf::Log
