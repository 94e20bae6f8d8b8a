#include "platform/storage/data_folder.h"

#include "platform/core/log.h"

#include <cstdlib>
#include <filesystem>

namespace gf::DataFolder {

namespace {
std::string& Current() {
    static std::string path = [] {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/gearfling";
        if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/gearfling";
        return std::string("./gearfling-data");
    }();
    return path;
}
std::function<void()>& FlushHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

const std::string& Path() { return Current(); }
void Set(const std::string& folder) { Current() = folder; }

bool Ensure() {
    std::error_code ec;
    std::filesystem::create_directories(Current(), ec);
    if (ec) {
        Log::Error("cannot create the data folder " + Current() + ": " + ec.message() + "; progress cannot be saved");
        return false;
    }
    return true;
}

std::string File(const std::string& name) { return (std::filesystem::path(Current()) / name).string(); }

void Flush() {
    if (FlushHook()) FlushHook()();
}
void SetFlush(std::function<void()> flush) { FlushHook() = std::move(flush); }

} // namespace gf::DataFolder
