/*
 * Opens a sport's practice range once the scene is ready and prints each throw as a line of JSON.
 * StartPractice configures the session, whose EndOfFrame then looks at the scene after each frame
 * until it can open the range or has to give up. Either outcome is final, and the run loop learns
 * of it through PracticeBusy and PracticeExitCode.
 */
#include "app/practice_run.h"

#include "game/game_manager.h"
#include "game/practice_range.h"
#include "game/zone_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

namespace gf {

namespace {

// Indexed by the value of GameMode, so the order must follow the enum.
const char* const kPracticeSports[] = {"Soccer", "BasketBall", "Bowling", "SwimmingPool", "Golf"};

PracticeRange* SceneRange() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->GetComponent<PracticeRange>() : nullptr;
}

} // namespace

std::optional<GameMode> ParseSport(const std::string& name) {
    std::string key;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, GameMode> names[] = {
        {"soccer", GameMode::Soccer},         {"0", GameMode::Soccer},
        {"basketball", GameMode::BasketBall}, {"1", GameMode::BasketBall},
        {"bowling", GameMode::Bowling},       {"2", GameMode::Bowling},
        {"swimmingpool", GameMode::SwimmingPool}, {"pool", GameMode::SwimmingPool}, {"3", GameMode::SwimmingPool},
        {"golf", GameMode::Golf},             {"4", GameMode::Golf}};
    for (const auto& [n, mode] : names)
        if (key == n) return mode;
    return std::nullopt;
}

PracticeSession& StartPractice(Engine& engine, GameMode sport, FILE* out, int* exitCode) {
    PracticeSession& session = engine.System<PracticeSession>();
    session.Configure(sport, out, exitCode);
    return session;
}

bool PracticeBusy(Engine& engine) {
    const PracticeSession* session = engine.FindSystem<PracticeSession>();
    return session && session->busy();
}

int PracticeExitCode(Engine& engine) {
    const PracticeSession* session = engine.FindSystem<PracticeSession>();
    return session ? session->exitCode() : 0;
}

// A range not opened yet counts as busy, or a run could end before its first level is placed; a
// failure ends the wait.
bool PracticeSession::busy() const {
    if (failed_) return false;
    const PracticeRange* range = SceneRange();
    return !opened_ || (range && range->Busy());
}

void PracticeSession::EndOfFrame() {
    if (opened_ || failed_) return;
    PracticeRange* range = SceneRange();
    GameManager* gm = GameManager::Instance;
    ZoneManager* zone = gm ? gm->GetComponent<ZoneManager>() : nullptr;
    // Not ready is no failure: nothing is latched, so the next frame tries again.
    if (!range || !zone || zone->loading() || zone->placedLevel() < 1) return;
    const char* name = kPracticeSports[static_cast<int>(sport_)];
    if (!PracticeRange::Reached(sport_)) {
        Log::Error(std::string("practice: ") + name + " is not reached yet; finish the sport before it first");
        Fail();
        return;
    }
    // The callback holds a copy of the stream pointer, not the session; the stream must stay open
    // while throws can still end.
    FILE* out = out_;
    range->onThrowEnded = [out](const PracticeRange::ThrowReport& r) {
        const nlohmann::json line = {{"practice", kPracticeSports[static_cast<int>(r.sport)]},
                                     {"level", r.level},
                                     {"throw", r.number},
                                     {"angle", std::round(static_cast<double>(r.angle) * 10.0) / 10.0},
                                     {"result", r.scored ? "score" : "miss"}};
        std::fprintf(out, "%s\n", line.dump().c_str());
        std::fflush(out);
    };
    range->Open(sport_);
    opened_ = range->IsOpen();
    if (!opened_) Fail();
}

void PracticeSession::Fail() {
    // Set first, because exitCode() derives its 2 from this flag.
    failed_ = true;
    if (exitCode_) *exitCode_ = exitCode();
    engine_.quitRequested = true;
}

} // namespace gf
