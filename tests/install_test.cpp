// The installed game: `cmake --install` gives bin/ and share/gearfling/assets, and the game runs
// from there wherever the tree is moved; a build can also be pointed at a copy of its assets.
#include "game_binary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace gf {
namespace {

namespace fs = std::filesystem;

int Shell(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(Install, TheInstalledTreeRunsFromAnywhere) {
    const fs::path root = fs::temp_directory_path() / ("gf-install-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path prefix = root / "prefix";
    ASSERT_EQ(Shell(std::string(GF_CMAKE_COMMAND) + " --install " GF_BUILD_DIR " --prefix " + prefix.string() + " >/dev/null"), 0);
    ASSERT_TRUE(fs::is_regular_file(prefix / "bin" / "gearfling"));
    ASSERT_TRUE(fs::is_regular_file(prefix / "share" / "gearfling" / "assets" / "screens.json"));
    ASSERT_TRUE(fs::is_regular_file(prefix / "share" / "gearfling" / "assets" / "levels" / "soccer.json"));

    // Moved elsewhere and started from another folder, with no hint where the assets are.
    const fs::path moved = root / "elsewhere";
    fs::rename(prefix, moved);
    const std::string run = "cd / && env -u GEARFLING_ASSETS " + (moved / "bin" / "gearfling").string() +
                            " --headless --autoplay --matches 1 --seed 2 --data-dir " + (root / "data").string();
    const std::string out = Output(run);
    EXPECT_NE(out.find("assets from " + (moved / "share" / "gearfling" / "assets").string()), std::string::npos) << out;
    EXPECT_NE(out.find("\"match\": 1"), std::string::npos) << out;

    // Without its share folder the game says where it looked, and stops.
    fs::rename(moved / "share", root / "share-aside");
    const std::string lost = Output(run);
    EXPECT_NE(lost.find("no game assets"), std::string::npos) << lost;
    EXPECT_NE(lost.find((moved / "share" / "gearfling" / "assets").string()), std::string::npos) << lost;
    EXPECT_NE(lost.find("GEARFLING_ASSETS"), std::string::npos) << lost;

    // The environment variable and the option point it elsewhere.
    const std::string aside = (root / "share-aside" / "gearfling" / "assets").string();
    const std::string viaEnv = Output("cd / && GEARFLING_ASSETS=" + aside + " " + (moved / "bin" / "gearfling").string() +
                                      " --headless --seconds 1 --data-dir " + (root / "data").string());
    EXPECT_NE(viaEnv.find("assets from " + aside), std::string::npos) << viaEnv;
    const std::string viaOption = Output("cd / && " + (moved / "bin" / "gearfling").string() + " --assets " + aside +
                                         " --headless --seconds 1 --data-dir " + (root / "data").string());
    EXPECT_NE(viaOption.find("assets from " + aside), std::string::npos) << viaOption;
    fs::remove_all(root);
}

} // namespace
} // namespace gf
