/*
 * Describes the command line to CLI11, which checks the values and writes them into the fields of
 * RunOptions. ParseOptions returns -1 when the game should run and an exit code otherwise, which
 * is what main tests.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cmath>

namespace gf {

namespace {

// NaN and infinity pass CLI11's own range checks, and a run until "nan" seconds never ends.
const CLI::Validator kFinite(
    [](std::string& text) {
        // An empty string means that the value is accepted. stod stops at the first character it
        // cannot use, so "12abc" reads 2 of 5 characters and is refused. Text without a number, or
        // one too large such as 1e999, throws and ends at the same message.
        try {
            size_t used = 0;
            const double v = std::stod(text, &used);
            if (used == text.size() && std::isfinite(v)) return std::string();
        } catch (const std::exception&) {
        }
        return "'" + text + "' is not a finite number";
    },
    "FINITE");

const CLI::Validator kNotEmpty(
    [](std::string& text) { return text.empty() ? std::string("an empty folder name; leave the option out for the default") : std::string(); },
    "FOLDER");

} // namespace

// Options are bound to the fields by reference and filled during parse, so a field whose option is
// not given keeps the default from RunOptions.
int ParseOptions(int argc, char** argv, RunOptions& o) {
    CLI::App app{"Gearfling: shift gears, fling the driver, hit the target."};
    // The pointer is kept so that --audio-out can require this flag further down.
    auto* headless = app.add_flag("--headless", o.headless, "Run without a window on a virtual clock, as fast as the CPU allows");
    // Joining validators with & demands both: "nan" fails the first, -1 the second.
    app.add_option("--seconds", o.seconds, "Headless: game seconds to run")->check(kFinite & CLI::NonNegativeNumber);
    app.add_option("--seed", o.seed, "Seed of the random generators (0: from the clock)");
    app.add_option("--data-dir", o.dataDir, "Folder for the save file, preferences and log")->check(kNotEmpty);
    app.add_option("--assets", o.assetsDir,
                   "Folder of the game's assets (default: $GEARFLING_ASSETS, else found next to the executable)")
        ->check(kNotEmpty);
    app.add_option("--input", o.inputScript,
                   "Headless: a script of events at game times (tap/press/move/release X Y in pixels of the "
                   "--width x --height window, hide/show)");
    app.add_option("--screenshot", o.screenshot, "Write the frame shown at --at seconds to this PNG and exit");
    app.add_option("--at", o.at, "Game time of the screenshot, in seconds")->check(kFinite & CLI::NonNegativeNumber);
    app.add_flag("--autoplay", o.autoplay, "Let the built-in player play");
    app.add_option("--matches", o.matches, "Autoplay: matches to play")->check(CLI::PositiveNumber);
    app.add_flag("--shop", o.shop, "Autoplay: after every match, visit the shop and spend the coins like a player");
    // Both ends of the range are allowed: 0 never taps at random, and 1 makes each shift a random
    // tap.
    app.add_option("--miss", o.miss, "Autoplay: chance that a shift is a random tap")->check(kFinite & CLI::Range(0.0, 1.0));
    app.add_flag("--no-steer", o.noSteer, "Autoplay: shift as usual but never steer the flying man");
    app.add_flag("--quit-when-decided", o.quitWhenDecided,
                 "Autoplay: end the run as soon as the last match is decided (its coins before the counters pay)");
    app.add_option("--events", o.events, "Write one JSON line per game event to this file");
    // Kept for --car, which is refused at parsing when --place is not given.
    auto* place = app.add_option("--place", o.place,
                                 "Replace the save with a new one placed at a level, e.g. Bowling:9 or 2:9 "
                                 "(the sports before it finished, no tutorial past level 1)");
    app.add_option("--car", o.car, "With --place: the car of the new save (unlocked)")
        ->check(CLI::Range(0, 34))
        ->needs(place);
    app.add_option("--practice", o.practice, "Open the practice range of a sport already reached (soccer, basketball, bowling, swimming_pool, golf); --input plays it");
    // The limits are inclusive, so 64 and 8192 are both accepted.
    app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 8192));
    app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 8192));
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_flag("--fast", o.fast, "Autoplay in a window: play as fast as the machine allows, drawing fewer frames");
    app.add_flag("--frame-stats", o.frameStats,
                 "Window: print when the first frame was shown, and the frames' times (median, 90th percentile) at the end");
    app.add_option("--frames", o.frames, "Window: close after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--import-save", o.importSave,
                   "Install this save file (dat.sm from another device) before the game starts; the current one is kept "
                   "as dat.sm.before-import, and a file that is no save is refused");
    app.add_option("--audio-out", o.audioOut, "Headless: write the mix of the run to this WAV file (48 kHz, 16-bit stereo)")
        ->needs(headless);
    app.add_flag("--mute", o.mute, "Start with sound and music off");
    app.footer("In the window: tap or click to shift, drag to steer, Esc quits (or first ends a name edit), "
               "F11 toggles full screen. Input scripts run on game time; while a tutorial panel holds the game "
               "(a fresh save shows the first one and waits for its button) their clock runs on in real time. "
               "See the README.");
    // CLI11 also throws for --help. Its exit call prints the help or the error and returns 0 for
    // help and a nonzero code for errors, so in both cases main stops before the game starts.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // Negative, so it cannot be mistaken for the 0 that a help request returns.
    return -1;
}

} // namespace gf
