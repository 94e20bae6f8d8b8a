/*
 * Settles on one folder for content files and builds paths inside it. Find tests the candidates in
 * order and passes the first that holds the marker file to Set; Path runs that search itself if
 * nothing was chosen before, and File goes through Path. The choice is state shared by the whole
 * process, so an explicit folder should be set before the first File call.
 */
#include "platform/storage/asset_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace gf::AssetFolder {

namespace {

namespace fs = std::filesystem;

// Every build ships this file; a folder without it is not an asset folder.
constexpr const char* kMarker = "screens.json";

struct State {
    std::string path;
    bool chosen = false;
};
State& S() {
    static State s;
    return s;
}

std::vector<std::string> Candidates(const std::string& given) {
    std::vector<std::string> out;
    if (!given.empty()) out.push_back(given);
    if (const char* env = std::getenv("GEARFLING_ASSETS"); env && *env) out.push_back(env);
    if (const std::string exe = ExecutableFolder(); !exe.empty()) {
        out.push_back((fs::path(exe) / "assets").string());
        // An executable in /opt/g/bin gives /opt/g/bin/assets first, then
        // /opt/g/share/gearfling/assets.
        out.push_back((fs::path(exe).parent_path() / "share" / "gearfling" / "assets").string());
    }
    return out;
}

} // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "";
    return exe.parent_path().string();
}

bool Holds(const std::string& folder) {
    std::error_code ec;
    // With the error code, a folder that cannot be examined counts as not holding the content
    // instead of throwing.
    return !folder.empty() && fs::is_regular_file(fs::path(folder) / kMarker, ec);
}

bool Find(const std::string& given, std::string* why) {
    std::string tried;
    for (const std::string& folder : Candidates(given)) {
        if (Holds(folder)) {
            std::error_code ec;
            const fs::path canonical = fs::weakly_canonical(folder, ec);
            // Falls back to the folder as written when it cannot be made canonical.
            Set(ec ? folder : canonical.string());
            return true;
        }
        tried += (tried.empty() ? "" : ", ") + folder;
        // An explicit choice that fails is an error, not a hint to look elsewhere.
        if (!given.empty() && folder == given) break;
    }
    if (why)
        *why = "no game assets (" + std::string(kMarker) + " and the rest) in " + (tried.empty() ? "any folder" : tried) +
               "; point --assets or GEARFLING_ASSETS at the assets folder";
    return false;
}

const std::string& Path() {
    State& s = S();
    if (!s.chosen) {
        // On success Find has already stored the path through Set, so only failure needs one here.
        if (!Find("", nullptr)) {
            // Nothing found: content loaders then report each missing file by its path here.
            const std::string exe = ExecutableFolder();
            s.path = exe.empty() ? std::string("assets") : (fs::path(exe) / "assets").string();
        }
        // Set after a failure too, so the search is not repeated on every call.
        s.chosen = true;
    }
    return s.path;
}

std::string File(const std::string& name) { return (fs::path(Path()) / name).string(); }

void Set(const std::string& folder) {
    S().path = folder;
    S().chosen = true;
}

} // namespace gf::AssetFolder
