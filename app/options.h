#pragma once
// The command line of build/gearfling.
#include <cstdint>
#include <string>

namespace gf {

struct RunOptions {
    bool headless = false;
    double seconds = 0.0;        // headless: game seconds to run (0: until the input script and autoplay end)
    uint32_t seed = 0;           // 0: seed from the clock
    std::string dataDir;         // empty: the XDG data home
    std::string assetsDir;       // empty: $GEARFLING_ASSETS, else next to the executable
    std::string inputScript;     // headless pointer events
    std::string screenshot;      // write the frame shown at `at` seconds to this PNG and exit
    double at = 0.0;
    bool autoplay = false;
    int matches = 1;
    double miss = 0.0;
    bool noSteer = false;        // autoplay: shift as usual, never drag the flying man
    bool quitWhenDecided = false;  // autoplay: end as soon as the last match is decided
    std::string events;          // write the trace of game events to this file
    std::string place;           // "SPORT:POSITION": start from a new save placed at that level
    int car = 0;                 // the car of the placed save
    bool shop = false;           // autoplay: visit the shop after every match
    std::string practice;        // a sport whose practice range opens at start-up
    int width = 540, height = 960;
    bool fullscreen = false;
    bool fast = false;           // autoplay in a window: as fast as the machine allows
    bool frameStats = false;     // window: print the frames' times at the end
    int frames = 0;              // window: close after this many frames (0: play on)
    std::string importSave;      // a save file to install before the game starts
    std::string audioOut;        // headless: write the mix of the run to this WAV file
    bool mute = false;           // start with sound and music off (the stored settings stay)
};

// Parses argv; returns an exit code >= 0 when the program should exit at once (--help, bad options).
int ParseOptions(int argc, char** argv, RunOptions& out);
// Exit codes besides 0 and the option parser's own.
enum ExitCode : int {
    kExitFailed = 1,        // a window, GL context or screenshot could not be made
    kExitBadInput = 2,      // the input script cannot be used
    kExitStuck = 3,         // autoplay: a match never ended, or none could start
    kExitAlreadyRunning = 4,  // another copy of the game holds the data folder
    kExitNoAssets = 5,      // the game's assets are nowhere to be found
};

// Runs the game as the options say and returns the process exit code.
int RunGame(const RunOptions& options);

} // namespace gf
