#include "platform/storage/preferences.h"

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace gf {

Preferences::Preferences(std::string path) : path_(std::move(path)) { Load(); }

void Preferences::Load() {
    auto bytes = AtomicFile::Read(path_);
    if (!bytes) return;
    try {
        const auto j = nlohmann::json::parse(bytes->begin(), bytes->end());
        for (auto& [k, v] : j.at("ints").items()) ints_[k] = v.get<int>();
        for (auto& [k, v] : j.at("strings").items()) strings_[k] = v.get<std::string>();
    } catch (const std::exception& e) {
        ints_.clear();
        strings_.clear();
        const std::string aside = path_ + ".damaged";
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        Log::Error("the preference file " + path_ + " is damaged (" + e.what() + "); moved to " + aside);
    }
}

bool Preferences::Save() {
    nlohmann::json j;
    j["ints"] = ints_;
    j["strings"] = strings_;
    // A strange byte in a name must not stop the write: invalid UTF-8 is replaced.
    return AtomicFile::Write(path_, j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int Preferences::GetInt(const std::string& key, int fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? fallback : it->second;
}

bool Preferences::HasKey(const std::string& key) const { return ints_.count(key) || strings_.count(key); }

void Preferences::SetInt(const std::string& key, int value) {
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
