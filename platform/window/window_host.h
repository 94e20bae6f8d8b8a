#pragma once
// The desktop host: an SDL2 window with an OpenGL 3.3 core context, mouse and touch into the
// engine's pointer, keyboard into the overlay, frame pacing, and the game-hidden callback.
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace gf {

class Engine;
class Pointer;

// Mouse and touch into the engine's pointer. The first finger down is the primary button and other
// fingers are ignored until it lifts; mouse events the platform made up from a touch are dropped, so a
// touch is never counted twice. Positions are window pixels, origin top left.
class PointerFeed {
public:
    explicit PointerFeed(Pointer& pointer) : pointer_(pointer) {}
    void MouseDown(glm::vec2 px, bool fromTouch);
    void MouseUp(glm::vec2 px, bool fromTouch);
    void MouseMove(glm::vec2 px, bool fromTouch);
    void FingerDown(int64_t finger, glm::vec2 px);
    void FingerMove(int64_t finger, glm::vec2 px);
    void FingerUp(int64_t finger, glm::vec2 px);

private:
    Pointer& pointer_;
    bool fingerDown_ = false;
    int64_t finger_ = 0;
};

struct WindowConfig {
    int width = 540, height = 960;  // portrait, in screen points (high-DPI windows get more pixels)
    bool fullscreen = false;
    bool hidden = false;            // an invisible window (screenshots under Xvfb)
    std::string title = "Gearfling";
    // Write the frame shown at this game time to a PNG and stop (empty path: play on).
    std::string screenshotPath;
    double screenshotAt = 0.0;
};

class WindowHost {
public:
    WindowHost();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window and its context; false (with a log line) when it cannot.
    bool Open(const WindowConfig& config);
    // Runs frames until the window closes, Esc, or the engine asks to quit; returns the exit code.
    int Run(Engine& engine);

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
