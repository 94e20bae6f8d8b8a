// The bare start-up: an SDL2 + OpenGL 3.3 core window opened the way the game opens its own, one
// cleared frame shown, and the moment it was shown printed as the game prints its own with
// --frame-stats (bench/first_frame.sh).
#include "bench/bare/bare_window.h"

#include <chrono>
#include <cstdio>

int main() {
    gf::bench::BareWindow window;
    if (!window.Open(540, 960)) {
        std::fprintf(stderr, "bare window: no window here\n");
        return 1;
    }
    window.Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("{\"first_frame_unix_ms\": %.3f}\n", ms);
    return 0;
}
