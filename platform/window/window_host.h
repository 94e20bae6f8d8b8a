#pragma once
// The window host: on the desktop an SDL2 window with an OpenGL 3.3 core context (window_host.cpp),
// in the browser the page's canvas with WebGL 2 (platform/web/web_host.cpp). Either keeps the
// contract written down in game_loop.h.
#include "platform/window/pointer_feed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gf {

class Engine;

struct WindowConfig {
    int width = 540, height = 960;  // portrait, in screen points (high-DPI windows get more pixels)
    bool fullscreen = false;
    bool hidden = false;            // an invisible window (screenshots under Xvfb)
    std::string title = "Gearfling";
    // Write the frame shown at this game time to a PNG and stop (empty path: play on).
    std::string screenshotPath;
    double screenshotAt = 0.0;
    // Game time advances by whole frames of the target rate (a reproducible run, as headless).
    bool virtualClock = false;
    // With the virtual clock: no pacing, and only as many pictures as keep the window responsive.
    bool fast = false;
    // Prints when the first frame was shown, and the frames' times (GameLoop::FrameStatsJson) when the
    // run ends.
    bool frameStats = false;
    // Closes the window after this many frames (0: plays on).
    int maxFrames = 0;
    // Losing the focus hides the game. A run that only waits for its screenshot keeps going: another
    // window taking the focus (tests side by side on one display) must not hold it for ever.
    bool pauseWhenUnfocused = true;
};

class WindowHost {
public:
    WindowHost();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window and its context; false (with a log line) when it cannot.
    bool Open(const WindowConfig& config);
    // Runs the engine's frames until the window closes, Esc, or the engine asks to quit, and returns the
    // exit code. The host owns the engine from here: in the browser the page's animation frames go on
    // running it (and the host) after Run has returned at once, for as long as the page is open.
    int Run(std::unique_ptr<Engine> engine);

    // Fired with false when the window is minimised or loses focus, with true when it is back.
    std::function<void(bool shown)> onGameVisibility;

    bool fullscreen() const;
    void SetFullscreen(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A message box for a player who started the game from a desktop and will never see its log;
// nothing happens where no display can show one.
void ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace gf
