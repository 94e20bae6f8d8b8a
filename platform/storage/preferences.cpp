/*
 * Keeps integers and strings in two maps in memory and mirrors them to one JSON file. The
 * constructor fills the maps from the file; from then on reads touch the maps alone, while a
 * change updates the maps first and then calls Save, which serialises both maps and hands the
 * bytes to the writer, or to AtomicFile when none is set. A file that could not be opened turns
 * writable_ off, and Save then does nothing.
 */
#include "platform/storage/preferences.h"

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace gf {

// Loading happens before SetWriter can be called, so reading and moving aside go straight through
// AtomicFile.
Preferences::Preferences(std::string path) : path_(std::move(path)) { Load(); }

void Preferences::Load() {
    using Status = AtomicFile::Contents::Status;
    AtomicFile::Contents file = AtomicFile::ReadAtMost(path_, kMaxFileBytes);
    if (file.status == Status::Missing) return;
    if (file.status == Status::Unreadable) {
        writable_ = false;
        Log::Error("the preference file " + path_ + " cannot be opened (" + file.error +
                   "); it is left as it is and this run keeps its preferences in memory only");
        return;
    }
    std::string why;
    if (file.status == Status::TooLarge) {
        why = file.error;
    } else {
        // With exceptions off, a syntax error gives a discarded value, which the next test
        // catches.
        const auto j = nlohmann::json::parse(file.bytes.begin(), file.bytes.end(), nullptr, false);
        // Order matters: operator[] on a const object needs the key to exist, so contains comes
        // before it.
        if (j.is_discarded() || !j.is_object() || !j.contains("ints") || !j["ints"].is_object() ||
            !j.contains("strings") || !j["strings"].is_object()) {
            why = "it is not a preference list";
        } else {
            // One odd value costs only itself.
            for (auto& [k, v] : j["ints"].items()) {
                // 1.0 is a float to the parser and is dropped, and so is 3000000000, which is
                // above 2147483647.
                if (v.is_number_integer() && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                    ints_[k] = v.get<int>();
                else
                    Log::Warn("the preference file " + path_ + ": \"" + k + "\" = " + v.dump() +
                              " is not a 32-bit integer; dropped");
            }
            for (auto& [k, v] : j["strings"].items()) {
                if (v.is_string())
                    strings_[k] = v.get<std::string>();
                else
                    Log::Warn("the preference file " + path_ + ": \"" + k + "\" = " + v.dump() + " is not a text; dropped");
            }
            return;
        }
    }
    std::string error;
    const std::string aside = AtomicFile::MoveAside(path_, &error);
    if (aside.empty())
        Log::Error("the preference file " + path_ + " is damaged (" + why + ") and cannot be moved aside (" + error +
                   "); starting with empty preferences");
    else
        Log::Error("the preference file " + path_ + " is damaged (" + why + "); moved to " + aside +
                   " and starting with empty preferences");
}

bool Preferences::Save() {
    if (!writable_) return false;
    nlohmann::json j;
    j["ints"] = ints_;
    j["strings"] = strings_;
    // A strange byte in a name must not stop the write: invalid UTF-8 is replaced.
    const std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (writer_) return writer_(path_, std::vector<uint8_t>(text.begin(), text.end()));
    return AtomicFile::Write(path_, text);
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? fallback : it->second;
}

// SetInt and SetString do not clear the other map, so one key can hold an integer and a string at
// once; DeleteKey removes both.
bool Preferences::HasKey(const std::string& key) const { return ints_.count(key) || strings_.count(key); }

void Preferences::SetInt(const std::string& key, int value) {
    // The new value stays in memory even when Save fails.
    ints_[key] = value;
    Save();
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    strings_[key] = value;
    Save();
}

void Preferences::DeleteKey(const std::string& key) {
    ints_.erase(key);
    strings_.erase(key);
    Save();
}

} // namespace gf

namespace gf {

void Preferences::SetInts(std::initializer_list<std::pair<std::string, int>> values) {
    // A key listed twice keeps its last value.
    for (const auto& [key, value] : values) ints_[key] = value;
    Save();
}

void Preferences::DeleteKeys(std::initializer_list<std::string> keys) {
    for (const auto& key : keys) {
        ints_.erase(key);
        strings_.erase(key);
    }
    Save();
}

} // namespace gf
