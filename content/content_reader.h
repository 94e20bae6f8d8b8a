#pragma once
// One way of reading the content files under assets/, for every loader.
//
// Each value is checked where it is read. A missing optional value takes its default quietly; a
// value of the wrong kind, outside its range or otherwise malformed gives one log line that names
// the file, the entry and the value, and takes a default that shows: a colour turns magenta, a
// number takes the game's built-in one, a broken entry is left out (and the loader says what takes
// its place). Nothing throws, so one bad value never costs the rest of its file.
//
// Colours: under the key "color" (or a key ending in "Color", or a "colors" list), written
// "#rrggbb" or "#rrggbbaa".
#include "platform/render/color.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gf::content {

using nlohmann::json;

// No content asks for magenta, so a colour that could not be read stands out at a glance.
inline constexpr uint32_t kBadColorRgb = 0xFF00FF;
inline Color BadColor() { return Rgb(kBadColorRgb); }

// "#rrggbb" or "#rrggbbaa" (either case); nothing for any other text.
std::optional<Color> ParseColor(std::string_view text);

// The range a number must lie in.
struct Limits {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool lowOpen = false;  // the low end itself is outside
    bool Holds(double v) const { return (lowOpen ? v > low : v >= low) && v <= high; }
    std::string Describe() const;
};
inline Limits Any() { return {}; }
inline Limits Positive() { return {0.0, std::numeric_limits<double>::infinity(), true}; }
inline Limits AtLeast(double low) { return {low, std::numeric_limits<double>::infinity(), false}; }
inline Limits Between(double low, double high) { return {low, high, false}; }

class Source;

// One object of a content file, with the path that names it in log lines, such as
// `levels[3] "Soccer #4" / goals[0] / marks[1]`. An entry that is not there reads every value
// as its default.
class Entry {
public:
    Entry() = default;

    bool exists() const { return j_ != nullptr; }
    const std::string& where() const { return where_; }
    bool Has(const char* key) const;
    // The length of the list under `key` (0 when it is none), without judging its items.
    size_t Count(const char* key) const;

    float Number(const char* key, float fallback, Limits limits = {}) const;
    int Int(const char* key, int fallback, Limits limits = {}) const;
    bool Bool(const char* key, bool fallback) const;
    std::string Text(const char* key, const std::string& fallback) const;
    glm::vec2 Vec2(const char* key, glm::vec2 fallback, Limits limits = {}) const;
    glm::vec3 Vec3(const char* key, glm::vec3 fallback, Limits limits = {}) const;
    glm::ivec2 IntPair(const char* key, glm::ivec2 fallback, Limits limits = {}) const;
    // A missing colour takes `fallback`; a malformed one is magenta.
    Color ColorAt(const char* key, Color fallback) const;
    // One of the names listed; anything else is logged and gives `fallback`.
    template <class E>
    E Choice(const char* key, std::initializer_list<std::pair<const char*, E>> names, E fallback) const;

    // Lists of plain values; a bad item is logged and left out (colours turn magenta instead).
    std::vector<float> Numbers(const char* key, Limits limits = {}) const;
    std::vector<std::string> Texts(const char* key) const;
    std::vector<Color> Colors(const char* key) const;
    std::vector<glm::vec2> Vec2s(const char* key, Limits limits = {}) const;
    // A list of lists of whole numbers, each `width` long (0: any length but empty).
    std::vector<std::vector<int>> IntRows(const char* key, size_t width, Limits limits = {}) const;

    // The object under `key` (absent when missing; logged too when it is not an object).
    Entry Child(const char* key) const;
    // The objects of the list under `key`; an item that is not an object is logged and left out,
    // the others keep their index in `where()`.
    std::vector<Entry> List(const char* key) const;
    // Like List, but a left-out item leaves an absent entry in its place, so positions hold.
    std::vector<Entry> Slots(const char* key) const;
    // The members of the object under `key`, in the file's order, each an entry of its own.
    std::vector<std::pair<std::string, Entry>> Members(const char* key) const;
    // The members of the object under `key` whose values are colours.
    std::vector<std::pair<std::string, Color>> ColorMembers(const char* key) const;

    // Logs each key of `keys` that is missing; true when none is.
    bool Require(std::initializer_list<const char*> keys) const;
    // A problem with one value that the loader found itself; `instead` says what is used.
    void Fault(const char* key, const std::string& why, const std::string& instead) const;
    // A problem with the entry as a whole.
    void Problem(const std::string& what) const;

private:
    friend class Source;
    Entry(Source* source, const json* j, std::string where, std::string path)
        : source_(source), j_(j), where_(std::move(where)), path_(std::move(path)) {}
    // The value under `key`, or null when missing; records that the key was read.
    const json* Get(const char* key) const;
    Entry Make(const json* j, const std::string& key, const std::string& index) const;

    Source* source_ = nullptr;
    const json* j_ = nullptr;
    std::string where_;  // for people
    std::string path_;   // for the record of keys read: levels[3].goals[0]
};

// One content file, read whole. A file that is missing or not JSON gives one log line and an
// absent root.
class Source {
public:
    explicit Source(std::string path, bool required = true);
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Reads `text` (or a parsed document) as if it were the file at `path` (tests, generated content).
    static std::unique_ptr<Source> FromText(const std::string& text, std::string path);
    static std::unique_ptr<Source> FromJson(const json& doc, std::string path);

    bool ok() const { return doc_ != nullptr; }
    const std::string& path() const { return path_; }
    Entry Root();
    // A problem outside any entry (the file as a whole).
    void Problem(const std::string& what);

private:
    Source() = default;
    friend class Entry;
    std::string path_;
    std::unique_ptr<json> doc_;
};

// Writes one content log line: "content: <file>: <where>: <what>", once however often the file is
// read. Every fault in a content file goes through here, so a test can count them.
void Report(const std::string& file, const std::string& where, const std::string& what);

// The whole file into `text` (read in large pieces: a stream read character by character is slow in
// the browser build); false when it cannot be opened.
bool ReadText(const std::string& path, std::string& text);
int FaultCount();

// Every key read from each file while recording is on, as "entry.key" paths (levels[3].goals[0].marks),
// for the test that every key of the shipped files is one the game reads. Off unless a test turns it
// on: the game itself has no use for the record, which would hold thousands of paths for good.
void RecordKeysRead(bool on);
const std::map<std::string, std::set<std::string>>& KeysRead();

// ---- template

template <class E>
E Entry::Choice(const char* key, std::initializer_list<std::pair<const char*, E>> names, E fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    std::string known;
    if (v->is_string()) {
        const std::string& text = v->get_ref<const std::string&>();
        for (const auto& [name, value] : names)
            if (text == name) return value;
    }
    for (const auto& [name, value] : names) known += (known.empty() ? "" : ", ") + std::string(name);
    const char* def = "the default";
    for (const auto& [name, value] : names)
        if (value == fallback) def = name;
    Fault(key, "is none of " + known, std::string("using ") + def);
    return fallback;
}

} // namespace gf::content
