#include "platform/core/log.h"

#include <cstdio>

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
    static State s;
    return s;
}
void Write(const char* level, const std::string& message) {
    auto& s = S();
    s.last = message;
    ++s.count;
    if (!s.quiet) std::fprintf(stderr, "[%s] %s\n", level, message.c_str());
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", level, message.c_str());
        std::fflush(s.file);
    }
}
} // namespace

void Info(const std::string& m) { Write("info", m); }
void Warn(const std::string& m) { Write("warn", m); }
void Error(const std::string& m) { Write("error", m); }

void SetFile(const std::string& path) {
    auto& s = S();
    if (s.file) { std::fclose(s.file); s.file = nullptr; }
    if (path.empty()) return;
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) Write("warn", "cannot open the log file " + path);
}

void SetQuiet(bool quiet) { S().quiet = quiet; }
const std::string& LastLine() { return S().last; }
int LineCount() { return S().count; }

} // namespace gf::Log
