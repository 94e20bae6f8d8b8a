#pragma once
// The debug log: standard error, and a log file once the data folder is known.
#include <string>
#include <utility>
#include <vector>

namespace gf::Log {

void Info(const std::string& message);
void Warn(const std::string& message);
void Error(const std::string& message);
// Also append every line to this file from now on (empty path: standard error only).
void SetFile(const std::string& path);
// Quiet standard error (tests); the file still receives every line.
void SetQuiet(bool quiet);
// The last lines written, newest last (for tests and the debug overlay).
const std::string& LastLine();
int LineCount();

// Lines a worker thread writes while it holds them wait here, whole and in order, until the thread that
// started it writes them out: a start-up job's news then comes after the main thread's, whatever the timing.
class HeldLines {
public:
    HeldLines() = default;
    ~HeldLines() { Release(); }
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;
    // From now on, until it ends, the calling thread's lines wait here.
    void Hold();
    // Writes out the lines held so far; only once the holding thread has ended (joined).
    void Release();

private:
    std::vector<std::pair<const char*, std::string>> lines_;
};

} // namespace gf::Log
