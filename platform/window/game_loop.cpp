/*
 * Runs the engine one frame at a time for a host, draws a picture when asked, and keeps the time
 * at which the next frame is due. The host's clock reading becomes the engine's step, unless the
 * virtual clock fixes that step. Init comes before any drawing, and Resume follows a pause. With
 * frame statistics on, the gaps between frames pile up in memory until FrameStatsJson sorts them
 * by target rate.
 */
#include "platform/window/game_loop.h"

#include "platform/core/engine.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/ui/overlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace gf {

namespace {
double Wall() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

double VirtualFrameSeconds(const Time& time) {
    // A rate of 0 or less has no period, so 60 stands in: 30 gives a step of 1/30 s, 0 gives 1/60
    // s.
    const int fps = time.targetFrameRate > 0 ? time.targetFrameRate : 60;
    return 1.0 / fps;
}

GameLoop::GameLoop(Engine& engine, Options options)
    : engine_(engine), options_(options), renderer_(std::make_unique<Renderer>(engine)) {}
GameLoop::~GameLoop() = default;

bool GameLoop::Init() { return renderer_->Init(); }

Renderer& GameLoop::renderer() { return *renderer_; }

void GameLoop::EngineFrame(double now) {
    // The first frame has no earlier reading to subtract, so on the real clock its step is 0.
    const double dt = options_.virtualClock ? VirtualFrameSeconds(engine_.time()) : (started_ ? now - last_ : 0.0);
    started_ = true;
    last_ = now;
    engine_.Frame(dt);
}

void GameLoop::Draw(glm::ivec2 drawable) {
    if (bindWindow) bindWindow();
    renderer_->Render(drawable.x, drawable.y);
}

void GameLoop::Frame(double now, glm::ivec2 drawable, bool draw) {
    const int fps = engine_.time().targetFrameRate;
    // Must run before EngineFrame overwrites last_: the gap belongs to the previous frame and is
    // filed under that frame's rate.
    if (!started_) next_ = now;
    else if (options_.frameStats) frameTimes_.emplace_back(lastFps_, static_cast<float>((now - last_) * 1000.0));
    lastFps_ = fps;
    engine_.System<Overlay>().screenSize = drawable;
    EngineFrame(now);
    if (draw) Draw(drawable);

    // Pace to the target frame rate from when this frame was due, so the average rate holds even when
    // the host's ticks do not fall on the period; a host that fell far behind does not race to catch up.
    if (fps > 0 && !options_.frameStats) {
        const double period = 1.0 / fps;
        next_ += period;
        // With a period of 0.1 s and a frame due at 5.00, a call at 5.03 sets 5.10, not 5.13. A
        // call at 5.25 finds 5.10 more than a period behind and restarts from 5.25.
        if (next_ < now - period) next_ = now;
    } else {
        next_ = now;
    }
}

void GameLoop::FastFrames(double now, glm::ivec2 drawable, double budget) {
    engine_.System<Overlay>().screenSize = drawable;
    const double start = Wall();
    // Every pass gets the same `now`, so on the real clock the steps after the first would be 0.
    do {
        EngineFrame(now);
    } while (!engine_.quitRequested && Wall() - start < budget);
    Draw(drawable);
    next_ = now;
}

double GameLoop::SecondsUntilDue(double now) const { return next_ - now; }

void GameLoop::Resume(double now) {
    last_ = now;
    next_ = now;
}

std::string GameLoop::FrameStatsJson() const {
    std::map<int, std::vector<float>> byRate;
    for (const auto& [fps, ms] : frameTimes_) byRate[fps].push_back(ms);
    std::string out = "{\"frame_stats\": {";
    bool first = true;
    for (auto& entry : byRate) {
        const int fps = entry.first;
        std::vector<float>& times = entry.second;
        std::sort(times.begin(), times.end());
        // The rank is rounded down and capped at the last entry: of 4 times, 0.5 picks index 2 and
        // 0.9 picks index 3. A group exists only once a time is pushed, so it is never empty.
        const auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<size_t>(q * times.size()))]; };
        double sum = 0.0;
        for (const float ms : times) sum += ms;
        char part[200];
        std::snprintf(part, sizeof part,
                      "%s\"fps%d\": {\"frames\": %zu, \"median_ms\": %.2f, \"p90_ms\": %.2f, \"mean_ms\": %.2f}",
                      first ? "" : ", ", fps, times.size(), at(0.5), at(0.9), sum / static_cast<double>(times.size()));
        out += part;
        first = false;
    }
    return out + "}}";
}

}  // namespace gf
