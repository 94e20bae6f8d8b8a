#pragma once
// The preference store: integers and strings by key, kept in one file in the data folder.
// Every change rewrites the file whole, so a crash never leaves it unreadable.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace gf {

class Preferences {
public:
    // Reads `path`; a missing file is an empty store, a damaged one is logged and moved aside, and a
    // value of the wrong kind is dropped alone. A file that exists but cannot be opened is left as it
    // is: the store then works in memory and never writes over it.
    explicit Preferences(std::string path);

    // Larger than any store the game writes could grow; such a file is damaged.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    int GetInt(const std::string& key, int fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    bool HasKey(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    // Several changes that reach the file in one write.
    void SetInts(std::initializer_list<std::pair<std::string, int>> values);
    void DeleteKeys(std::initializer_list<std::string> keys);
    // Writes the file; the setters already do, so this only matters after a failed write.
    bool Save();
    // What replaces the file whole with new bytes; AtomicFile::Write unless set. The engine's store
    // sets one that holds a frame's writes for the end of that frame.
    using Writer = std::function<bool(const std::string& path, std::vector<uint8_t> bytes)>;
    void SetWriter(Writer writer) { writer_ = std::move(writer); }

    const std::string& path() const { return path_; }
    // False when the file could not be opened at start: nothing is written then.
    bool writable() const { return writable_; }

private:
    void Load();
    std::string path_;
    bool writable_ = true;
    Writer writer_;
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> strings_;
};

} // namespace gf
