// Loading the GL driver ahead of the window: the library loaded is the one the context then uses (a
// wrong guess would load a second driver for nothing), and a driver path with nothing in it loads nothing.
#include "platform/window/gl_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <link.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace gf {
namespace {

// The driver libraries loaded in this process, as files (Mesa's drivers are one file under many names).
std::set<std::pair<dev_t, ino_t>> LoadedDrivers() {
    std::set<std::pair<dev_t, ino_t>> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (!name || (!std::strstr(name, "_dri.so") && !std::strstr(name, "libgallium"))) return 0;
            struct stat st {};
            if (stat(name, &st) == 0) static_cast<std::set<std::pair<dev_t, ino_t>>*>(data)->insert({st.st_dev, st.st_ino});
            return 0;
        },
        &out);
    return out;
}

// Sets an environment variable for one scope, putting back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(GlDriverAhead, LoadsTheDriverTheContextThenUses) {
    if (!LoadedDrivers().empty()) GTEST_SKIP() << "a GL driver is already loaded in this process";
    // Driver paths that hold no driver load nothing, and are read to their end.
    for (const char* path : {"/nonexistent", "/nonexistent:", ":", "::/also-missing"}) {
        const ScopedEnv env("LIBGL_DRIVERS_PATH", path);
        LoadGlDriverAhead();
        EXPECT_TRUE(LoadedDrivers().empty()) << "LIBGL_DRIVERS_PATH=" << path;
    }
    LoadGlDriverAhead();
    const auto ahead = LoadedDrivers();
    if (ahead.empty()) GTEST_SKIP() << "no Mesa driver here";
    std::string why;
    const auto gl = OffscreenGl::Create(16, 16, &why, 0);
    if (!gl) GTEST_SKIP() << "no OpenGL here: " << why;
    EXPECT_EQ(LoadedDrivers(), ahead) << "making the context loaded another driver library: " << gl->version();
}

}  // namespace
}  // namespace gf
