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
    // Sleeps on the window's events, painting again when it is exposed or resized, until it is closed.
    void Idle();

private:
    void Paint();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_ = false;
};

}  // namespace gf::bench
