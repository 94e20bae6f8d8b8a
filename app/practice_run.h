#pragma once
// `--practice SPORT`: opens that sport's practice range as soon as the game has placed its first
// level, as the map's Practice button would, and prints one JSON line per throw. An input script
// then plays it: hold to swing the gauge, release to throw, drag to steer.
#include "driving/game_mode.h"
#include "platform/core/engine.h"

#include <cstdio>
#include <optional>
#include <string>

namespace gf {

class PracticeSession : public EngineSystem {
public:
    explicit PracticeSession(Engine& engine) : engine_(engine) {}
    // `exitCode`, when given, is set to 2 should the sport not be practised.
    void Configure(GameMode sport, FILE* out, int* exitCode) {
        sport_ = sport;
        out_ = out;
        exitCode_ = exitCode;
    }
    int order() const override { return 1000; }
    void EndOfFrame() override;

    // Not open yet, or a throw under way: a headless run without an end time waits for it.
    bool busy() const;
    // 2 when the sport could not be practised.
    int exitCode() const { return failed_ ? 2 : 0; }

private:
    void Fail();

    Engine& engine_;
    GameMode sport_ = GameMode::Soccer;
    FILE* out_ = stdout;
    int* exitCode_ = nullptr;
    bool opened_ = false;
    bool failed_ = false;
};

// "soccer", "basketball", "bowling", "swimming_pool" (or "pool"), "golf", in any case, or 0 to 4.
std::optional<GameMode> ParseSport(const std::string& name);
PracticeSession& StartPractice(Engine& engine, GameMode sport, FILE* out = stdout, int* exitCode = nullptr);
// Whether a practice session keeps the run going (false when there is none).
bool PracticeBusy(Engine& engine);
int PracticeExitCode(Engine& engine);

} // namespace gf
