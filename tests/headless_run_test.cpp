// The game binary itself: the headless run and the command line.
#include "game_binary.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Result = gf::GameRun;

Result RunGearfling(const std::string& args) { return gf::RunGame(args, true); }

std::string TempDataDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir.string();
}

TEST(HeadlessRun, RunsTheGivenGameSecondsAndExitsZero) {
    const std::string dir = TempDataDir("gf-headless");
    const Result r = RunGearfling("--headless --seconds 3 --seed 5 --data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("game time 3.0"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/gearfling.log"));
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRun, HelpListsEveryOptionAndBadInputIsRefused) {
    const Result help = RunGearfling("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--headless", "--seconds", "--seed", "--data-dir", "--input", "--screenshot", "--at",
                            "--autoplay", "--matches", "--miss", "--audio-out", "--mute"})
        EXPECT_NE(help.output.find(opt), std::string::npos) << opt;
    EXPECT_NE(RunGearfling("--seconds -1").code, 0);
    EXPECT_NE(RunGearfling("--no-such-option").code, 0);
    EXPECT_NE(RunGearfling("--audio-out /tmp/gf-never.wav").code, 0) << "a WAV is written by headless runs only";
    const std::string dir = TempDataDir("gf-badscript");
    const Result bad = RunGearfling("--headless --input /nonexistent/script.txt --data-dir " + dir);
    EXPECT_NE(bad.code, 0);
    EXPECT_NE(bad.output.find("input script"), std::string::npos) << bad.output;
    std::filesystem::remove_all(dir);
}

// A fresh save holds the game at the first tutorial until its button is pressed; the script's times
// are game times, and the press given for a moment after the panel came lets the run go on to its end.
TEST(HeadlessRun, AFreshSaveWaitsForTheFirstTutorialsButtonWhichAScriptCanPress) {
    const std::string dir = TempDataDir("gf-tutorial-script");
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/play.txt";
    auto write = [&](const char* text) {
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    // Play, then nothing: the panel holds game time, and the timed run gives up short of 8 s.
    write("0.6 tap 270 717\n");
    const Result held = RunGearfling("--headless --seconds 8 --seed 5 --input " + script + " --data-dir " + dir + "/a");
    EXPECT_EQ(held.output.find("game time 8.0"), std::string::npos) << held.output;
    // Pressed at 5.5 s, while game time stands still at the panel: the run goes on to 8 s.
    write("0.6 tap 270 717\n5.5 tap 270 622\n");
    const Result pressed = RunGearfling("--headless --seconds 8 --seed 5 --input " + script + " --data-dir " + dir + "/b");
    EXPECT_EQ(pressed.code, 0) << pressed.output;
    EXPECT_NE(pressed.output.find("game time 8.0"), std::string::npos) << pressed.output;
    std::filesystem::remove_all(dir);
}

// No display at all: the screenshot is taken with Mesa's surfaceless EGL and no display library
// prints its warnings to the player's terminal.
TEST(HeadlessRun, AScreenshotWithoutADisplayPrintsNoLibraryNoise) {
    const std::string dir = TempDataDir("gf-no-display");
    const std::string png = dir + "/shot.png";
    const Result r = gf::RunGame("--headless --seed 5 --data-dir " + dir + " --screenshot " + png + " --at 0.3", true,
                                 "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ");
    if (r.code != 0 && r.output.find("no OpenGL") != std::string::npos) GTEST_SKIP() << "no surfaceless OpenGL here";
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(r.output.find("XDG_RUNTIME_DIR"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(HeadlessRun, AbsurdCommandLinesAndInputEndAtOnceWithAClearError) {
    const std::string dir = TempDataDir("gf-absurd");
    std::filesystem::create_directories(dir);
    const std::string farDrag = dir + "/far.txt";
    std::FILE* f = std::fopen(farDrag.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0.5 press 270 700\n0.6 move 3e38 -3e38\n0.7 release\n", f);
    std::fclose(f);
    const std::string data = " --data-dir " + dir;
    const struct {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"--headless --seconds nan" + data, 105, "not a finite number"},
        {"--headless --seconds inf" + data, 105, "not a finite number"},
        {"--headless --screenshot x.png --at nan" + data, 105, "not a finite number"},
        {"--headless --autoplay --miss nan" + data, 105, "not a finite number"},
        {"--headless --seconds 1 --data-dir ''", 105, "empty folder name"},
        {"--headless --seconds 1 --assets ''" + data, 105, "empty folder name"},
        {"--headless --input /dev/zero" + data, 2, "larger than 16 MiB"},
        {"--headless --input " + farDrag + data, 2, "line 2: x and y must lie within"},
        {"--headless --seconds 1 --assets /nonexistent/assets" + data, 5, "no game assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunGearfling(c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
