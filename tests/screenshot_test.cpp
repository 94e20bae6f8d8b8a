// build/gearfling --screenshot: offscreen with --headless, from the window otherwise (under Xvfb).
#include "game_binary.h"
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Output is appended to out, so the tests can search it for a message or print it on failure.
int RunBinary(const std::string& args, std::string* out) {
    const gf::GameRun r = gf::RunGame(args, true);
    *out += r.output;
    return r.code;
}

// Width and height from a PNG's header; {0, 0} when it is not one.
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> h{};
    // A missing file or one shorter than 24 bytes ends here. The header needs no more: width is at
    // byte 16 and height at byte 20.
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return {0, 0};
    if (h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores these numbers with the high byte first: 00 00 02 1C is 2 * 256 + 28 = 540.
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Clearing it first removes what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("gf-shot-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(Screenshot, HeadlessRunWritesTheFrameAtTheGivenTime) {
    const fs::path png = dir_ / "menu.png";
    std::string out;
    const int code = RunBinary("--headless --seed 3 --screenshot " + png.string() + " --at 0.5 --data-dir " +
                             (dir_ / "data").string(), &out);
    // A machine without OpenGL skips the test; a failure for another reason still fails below.
    if (code != 0 && out.find("no OpenGL here") != std::string::npos) GTEST_SKIP() << out;
    ASSERT_EQ(code, 0) << out;
    // No size is passed, so this is the default one.
    EXPECT_EQ(PngSize(png), std::make_pair(540, 960));
}

TEST_F(Screenshot, WindowRunWritesTheFrameAndQuits) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const fs::path png = dir_ / "window.png";
    std::string out;
    const int code = RunBinary("--screenshot " + png.string() + " --at 0.3 --width 360 --height 640 --data-dir " +
                             (dir_ / "data").string(), &out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(PngSize(png), std::make_pair(360, 640));
}

// Two windows on one display, as parallel tests open them: the newer one takes the focus, and the
// older, unfocused, still reaches its game time and writes its picture.
TEST_F(Screenshot, AWindowThatLosesTheFocusStillTakesItsPicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    // Each run has its own picture and data folder, and timeout ends a window that hangs, with a
    // non-zero code.
    auto run = [&](const char* name) {
        return "timeout 120 " + std::string(GF_GEARFLING_BIN) + " --screenshot " + (dir_ / name).string() +
               ".png --at 1.5 --width 180 --height 320 --data-dir " + (dir_ / name).string() + " >/dev/null 2>&1";
    };
    // The first run goes to the background. The second's code is saved before wait overwrites $?,
    // and the sum lets a failure of either one alone show.
    const std::string both = run("first") + " & " + run("second") + "; b=$?; wait $!; a=$?; exit $((a + b))";
    const int status = std::system(both.c_str());
    // WEXITSTATUS means something only if the shell exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(PngSize(dir_ / "first.png"), std::make_pair(180, 320));
    EXPECT_EQ(PngSize(dir_ / "second.png"), std::make_pair(180, 320));
}

TEST_F(Screenshot, UnwritablePathFailsWithAClearLine) {
    std::string out;
    const int code = RunBinary("--headless --screenshot /nonexistent/dir/x.png --at 0 --data-dir " + (dir_ / "data").string(), &out);
    // Without OpenGL the run fails before the path matters, so its exit code would prove nothing
    // about writing.
    if (out.find("no OpenGL here") != std::string::npos) GTEST_SKIP() << out;
    EXPECT_NE(code, 0);
    EXPECT_NE(out.find("cannot write"), std::string::npos) << out;
}

}  // namespace
