#pragma once
// The preference store: integers and strings by key, kept in one file in the data folder.
// Every change rewrites the file whole, so a crash never leaves it unreadable.
#include <map>
#include <string>

namespace gf {

class Preferences {
public:
    // Reads `path`; a missing file is an empty store, a damaged one is logged and moved aside.
    explicit Preferences(std::string path);

    int GetInt(const std::string& key, int fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    bool HasKey(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    // Writes now; the setters already do, so this only matters after a failed write.
    bool Save();

    const std::string& path() const { return path_; }

private:
    void Load();
    std::string path_;
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> strings_;
};

} // namespace gf
