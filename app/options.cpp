#include "app/options.h"

#include <CLI/CLI.hpp>

namespace gf {

int ParseOptions(int argc, char** argv, RunOptions& o) {
    CLI::App app{"Gearfling: shift gears, fling the driver, hit the target."};
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window on a virtual clock, as fast as the CPU allows");
    app.add_option("--seconds", o.seconds, "Headless: game seconds to run")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", o.seed, "Seed of the random generators (0: from the clock)");
    app.add_option("--data-dir", o.dataDir, "Folder for the save file, preferences and log");
    app.add_option("--input", o.inputScript,
                   "Headless: a script of events at game times (tap/press/move/release X Y in pixels of the "
                   "--width x --height window, hide/show)");
    app.add_option("--screenshot", o.screenshot, "Write the frame shown at --at seconds to this PNG and exit");
    app.add_option("--at", o.at, "Game time of the screenshot, in seconds")->check(CLI::NonNegativeNumber);
    app.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
    app.add_option("--matches", o.matches, "Autoplay: matches to play")->check(CLI::PositiveNumber);
    app.add_option("--miss", o.miss, "Autoplay: chance that a shift is a random tap")->check(CLI::Range(0.0, 1.0));
    app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 8192));
    app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 8192));
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_option("--audio-out", o.audioOut, "Headless: write the mix of the run to this WAV file (48 kHz, 16-bit stereo)")
        ->needs(headless);
    app.add_flag("--mute", o.mute, "Start with sound and music off");
    app.footer("In the window: tap or click to shift, drag to steer, Esc quits (or first ends a name edit), "
               "F11 toggles full screen. Input scripts run on game time; while a tutorial panel holds the game "
               "(a fresh save shows the first one and waits for its button) their clock runs on in real time. "
               "See the README.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return -1;
}

} // namespace gf
