#pragma once
// A bare SDL2 + OpenGL 3.3 core window, opened the way the game opens its own: the baseline of the
// frame and start-up benchmarks.
struct SDL_Window;

namespace gf::bench {

class BareWindow {
public:
    BareWindow() = default;
    ~BareWindow();
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    bool Open(int width, int height);
    // Events, a clear, a swap.
    void Frame();
    // In the first frame: `programs` shader programs compiled and linked, each drawing one small
    // triangle with its own blend and depth state, as a first picture with that many looks would.
    // Each is one the driver has not seen in this run (a software renderer builds its code then).
    void DrawInFirstFrame(int programs);
    // Sleeps on the window's events, painting again when it is exposed or resized, until it is closed.
    void Idle();

private:
    void Paint();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_ = false;
    int programs_ = 0;
};

}  // namespace gf::bench
