#pragma once
// An OpenGL context with an offscreen framebuffer: for screenshots of headless runs and for tests.
// Tries an SDL window kept hidden (needs a display, e.g. Xvfb), then Mesa's EGL without any surface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class OffscreenGl {
public:
    // nullptr, with the reason in *why, when no context can be made here. `samples` > 1 smooths edges
    // (multisampling, resolved when the renderer reads the pixels back).
    static std::unique_ptr<OffscreenGl> Create(int width, int height, std::string* why = nullptr, int samples = 4);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the context current and binds the offscreen framebuffer.
    void Bind();
    // The version string the driver reports, e.g. "4.5 (Core Profile) Mesa 22.3.6".
    std::string version() const;

private:
    OffscreenGl() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
};

// Keeps the loaded OpenGL driver libraries in memory until the process ends, however often contexts
// come and go: no reload for each context, and leak checkers can still name the driver's own
// allocations at exit. Called after a context is made.
void PinGlDriver();

// Loads Mesa's GL driver library (and the LLVM it compiles shaders with, the largest libraries the game
// uses) the way Mesa's loader will when the first context is made, so that making it finds them loaded.
// For a start-up thread, while SDL's video starts. Does nothing where Mesa's driver is not found.
void LoadGlDriverAhead();

// Whether the environment names a display an SDL window could open on (X11 or Wayland).
bool HaveDisplay();
// Before SDL's video starts: without a Wayland display SDL's Wayland probe only prints a library
// warning (about XDG_RUNTIME_DIR) to the player's terminal, so it is left out unless asked for.
void SkipVideoDriversThatCannotWork();

}  // namespace gf
