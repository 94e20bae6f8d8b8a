#pragma once
// The frame that every host runs, and what a host promises around it.
//
// A host owns the window, its OpenGL (ES) context and the loop; the desktop host (window_host.cpp)
// is the only code that talks to SDL, the browser host (platform/web/) the only code that talks to
// Emscripten's HTML5 API. Each host:
//  1. makes the window and a context the renderer accepts (OpenGL 3.3 core on the desktop, WebGL 2 in
//     the browser) and keeps it current while the game runs;
//  2. between frames feeds mouse and touch into the engine's pointer through PointerFeed (a touch never
//     also counts as a click), and typed text and editing keys into the overlay;
//  3. reports the game hidden or shown (window minimised or unfocused, tab hidden, phone locked) through
//     WindowHost::onGameVisibility, and runs no frames while hidden;
//  4. calls GameLoop::Frame with its own clock, at most as often as GameLoop::SecondsUntilDue allows,
//     and presents the picture (the desktop swaps buffers; the browser shows it when the call returns);
//     between frames it sleeps, waking for input, and it shows only the frames PictureRate asks for;
//  5. keeps the data folder durable: every AtomicFile write ends in DataFolder::Flush, which the
//     browser host turns into a write-back to IndexedDB (the desktop's writes are on disk already);
//  6. ends the loop when the engine asks to quit.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class Engine;
class Renderer;
class Time;

// A reproducible run advances game time by whole frames of the target frame rate, whatever the
// wall clock says: the headless run does, and so does a window told to.
double VirtualFrameSeconds(const Time& time);

class GameLoop {
public:
    struct Options {
        bool virtualClock = false;  // frames of the target rate instead of the time that passed
        // Measures the frames for FrameStatsJson(): the time from one frame's start to the next, all that
        // the host does for a frame (engine, picture, present). Frames then run back to back, unpaced.
        bool frameStats = false;
    };
    GameLoop(Engine& engine, Options options);
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Makes the renderer in the context current now; false (logged) when it cannot.
    bool Init();
    // Makes the host's context current with the window's framebuffer bound, before each picture: the
    // engine's frame may have drawn elsewhere (the shop's car pictures).
    std::function<void()> bindWindow;

    // One frame: the engine's frame for the time since the last one (`now` is the host's clock, in
    // seconds), then, if `draw`, the picture into the window, `drawable` pixels large (a host spares
    // the pictures of a calm screen, PictureRate; the engine's frames are the same either way).
    void Frame(double now, glm::ivec2 drawable, bool draw = true);
    // Under the virtual clock: as many engine frames as fit in `budget` seconds of the host's clock
    // (at least one), then one picture. A bot's run in a window goes faster than real time this way
    // and still plays out exactly as it does headless.
    void FastFrames(double now, glm::ivec2 drawable, double budget);

    // Seconds until the next frame is due at the engine's target frame rate; 0 or less: now.
    double SecondsUntilDue(double now) const;
    // After a pause (hidden, or the host's loop stalled): the time away is not game time.
    void Resume(double now);

    Renderer& renderer();
    // {"frame_stats": ...}: per target frame rate, the count and median / 90th percentile of the
    // frames' times in milliseconds.
    std::string FrameStatsJson() const;

private:
    void EngineFrame(double now);
    void Draw(glm::ivec2 drawable);

    Engine& engine_;
    Options options_;
    std::unique_ptr<Renderer> renderer_;
    bool started_ = false;
    double last_ = 0.0;   // host clock at the last frame
    double next_ = 0.0;   // when the next frame is due
    int lastFps_ = 0;     // target frame rate of the last frame
    std::vector<std::pair<int, float>> frameTimes_;  // target fps, milliseconds
};

}  // namespace gf
