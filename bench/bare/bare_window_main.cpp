// The bare start-up: an SDL2 + OpenGL 3.3 core window opened the way the game opens its own, one
// cleared frame shown, and the moment it was shown printed as the game prints its own with
// --frame-stats (bench/first_frame.sh).
// With --idle it then stays open doing what an idle program must, until it is closed or killed: it
// sleeps on the window system's events and paints again only when the window asks (bench/idle_cpu.sh).
// With --draw N its first frame also compiles N shader programs and draws one small triangle with each,
// in as many blend and depth states: what a first picture with N looks costs the driver, with nothing
// of a game around it.
#include "bench/bare/bare_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    bool idle = false;
    int programs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--idle") == 0) idle = true;
        else if (std::strcmp(argv[i], "--draw") == 0 && i + 1 < argc) programs = std::atoi(argv[++i]);
    }
    gf::bench::BareWindow window;
    if (!window.Open(540, 960)) {
        std::fprintf(stderr, "bare window: no window here\n");
        return 1;
    }
    window.DrawInFirstFrame(programs);
    window.Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("{\"first_frame_unix_ms\": %.3f}\n", ms);
    std::fflush(stdout);
    if (idle) window.Idle();
    return 0;
}
