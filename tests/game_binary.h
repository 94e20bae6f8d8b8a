#pragma once
// Runs the game binary built beside the tests and collects what it printed.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace gf {

struct GameRun {
    int code = -1;  // the exit status, -1 when it did not exit normally
    std::string output;
};

// `args` go to the binary as they stand; standard error joins the output or is dropped. `env` (such as
// "SDL_AUDIODRIVER=dummy") is set for this run only.
inline GameRun RunGame(const std::string& args, bool withStderr, const std::string& env = "") {
    const std::string cmd = (env.empty() ? "" : env + " ") + std::string(GF_GEARFLING_BIN) + " " + args +
                            (withStderr ? " 2>&1" : " 2>/dev/null");
    GameRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The built-in player's run: one JSON line per match on standard output.
struct BotRun {
    int code = -1;
    std::vector<nlohmann::json> lines;
    std::string out;
};

inline BotRun RunBot(const std::string& dataDir, const std::string& args) {
    const GameRun g = RunGame("--headless --autoplay --data-dir " + dataDir + " " + args, false);
    BotRun r;
    r.code = g.code;
    r.out = g.output;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(nlohmann::json::parse(line));
    return r;
}

} // namespace gf
