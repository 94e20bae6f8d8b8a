#include "content/content_reader.h"

#include "platform/core/log.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace gf::content {

namespace {

// State shared by all sources for the life of the program: nothing here resets the fault count,
// the lines already said or the recorded keys. `keys` maps a file's path to the key paths asked
// for in it.
struct Record {
    int faults = 0;
    std::set<std::string> said;  // lines already written: a file read twice is reported once
    bool recordKeys = false;
    std::map<std::string, std::set<std::string>> keys;
};
// A function-local static is built on first use, so a loader running during static initialisation
// still finds it ready.
Record& R() {
    static Record r;
    return r;
}

// The value as it stands in the file, cut short when long.
std::string Shown(const json& v) {
    // Compact output on one line. The replace handler matters because `dump` would otherwise throw
    // on a string that is not valid UTF-8.
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    // 57 bytes plus the three dots make 60, so a shortened value is as long as the longest one
    // shown whole.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Default stream formatting gives at most six significant digits and no trailing zeros: 0.5 prints
// as "0.5", where `std::to_string` would give "0.500000". It is for messages only, since 1234567
// comes out as 1.23457e+06.
std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string ShowVec(const float* v, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + Num(v[i]);
    return out + "]";
}

// Returns -1 for a character that is no hex digit, which `ParseColor` takes as the sign to reject
// the whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Worded as the end of a sentence, because callers put the key and the offending value in front of
// it.
constexpr const char* kColorSyntax = "is not a colour (#rrggbb or #rrggbbaa)";

} // namespace

std::optional<Color> ParseColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha starts at 1, so the six-digit form, which never reaches `c[3]`, comes out opaque.
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Each round takes two digits after the '#'. With 7 characters the rounds are i = 0, 1, 2;
    // with 9 there is a fourth for alpha. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502, and
    // 0.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color(c[0], c[1], c[2], c[3]);
}

// Completes the phrase "must be ..." in a log line: `Between(0, 1)` reads "from 0 to 1",
// `Positive()` reads "above 0", `AtLeast(2)` reads "at least 2". Infinite ends count as no limit
// and are not mentioned.
std::string Limits::Describe() const {
    const bool hasLow = std::isfinite(low), hasHigh = std::isfinite(high);
    if (hasLow && hasHigh) return "from " + Num(low) + " to " + Num(high);
    if (hasLow) return (lowOpen ? "above " : "at least ") + Num(low);
    if (hasHigh) return "at most " + Num(high);
    return "a finite number";
}

void Report(const std::string& file, const std::string& where, const std::string& what) {
    // Counted before the duplicate check, so reading a faulty file twice raises the count twice
    // but writes its line once.
    ++R().faults;
    const std::string line = "content: " + file + (where.empty() ? "" : ": " + where) + ": " + what;
    if (R().said.insert(line).second) Log::Warn(line);
}

int FaultCount() { return R().faults; }
void RecordKeysRead(bool on) { R().recordKeys = on; }
// A reference to the live record, not a snapshot: it keeps growing while recording is on.
const std::map<std::string, std::set<std::string>>& KeysRead() { return R().keys; }

// ---- Source

bool ReadText(const std::string& path, std::string& text) {
    text.clear();
    // Binary mode keeps the bytes as they are, with no line-end translation on platforms that do
    // one.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A last block shorter than the buffer makes `read` fail although bytes arrived, so the loop
    // also goes by `gcount`. A 70000-byte file comes in as 65536 and then 4464 bytes; the next
    // read yields 0 and ends the loop.
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, static_cast<size_t>(in.gcount()));
    return true;
}

// `required` only silences a file that cannot be opened. One that opens but does not hold a JSON
// object is reported either way, and that includes an empty file. In each of these cases `doc_`
// stays null and `ok()` is false.
Source::Source(std::string path, bool required) : path_(std::move(path)) {
    std::string text;
    if (!ReadText(path_, text)) {
        if (required) Report(path_, "", "cannot be opened; everything it holds takes its default");
        return;
    }
    // The `false` turns exceptions off: a syntax error yields a discarded value, which the next
    // test catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Report(path_, "", "is not a JSON object; everything it holds takes its default");
        return;
    }
    doc_ = std::make_unique<json>(std::move(doc));
}

std::unique_ptr<Source> Source::FromText(const std::string& text, std::string path) {
    // The default constructor is private, so `std::make_unique` could not call it; the same holds
    // in `FromJson`.
    std::unique_ptr<Source> s(new Source());
    s->path_ = std::move(path);
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        Report(s->path_, "", "is not a JSON object; everything it holds takes its default");
    else
        s->doc_ = std::make_unique<json>(std::move(doc));
    return s;
}

// Copies `doc`, so the caller's document may change or go away while entries of this source are in
// use.
std::unique_ptr<Source> Source::FromJson(const json& doc, std::string path) {
    std::unique_ptr<Source> s(new Source());
    s->path_ = std::move(path);
    if (!doc.is_object())
        Report(s->path_, "", "is not a JSON object; everything it holds takes its default");
    else
        s->doc_ = std::make_unique<json>(doc);
    return s;
}

// After a failed load the pointer is null and the entry is an absent one, so loaders can read on
// and get their defaults without testing `ok()` first.
Entry Source::Root() { return Entry(this, doc_.get(), "", ""); }

void Source::Problem(const std::string& what) { Report(path_, "", what); }

// ---- Entry: plumbing

const json* Entry::Get(const char* key) const {
    if (!j_ || !j_->is_object()) return nullptr;
    // Recorded before the lookup, so a key the loader asks for counts as read even when the file
    // lacks it. Dereferencing `source_` relies on an entry with a value also having a source.
    if (R().recordKeys) R().keys[source_->path_].insert(path_.empty() ? key : path_ + "." + key);
    const auto it = j_->find(key);
    return it == j_->end() ? nullptr : &*it;
}

// `Has` and `Count` look at the object directly instead of through `Get`, so merely probing for a
// key does not record it as read.
bool Entry::Has(const char* key) const { return j_ && j_->is_object() && j_->contains(key); }

size_t Entry::Count(const char* key) const {
    if (!j_ || !j_->is_object()) return 0;
    const auto it = j_->find(key);
    return it != j_->end() && it->is_array() ? it->size() : 0;
}

// Builds a nested entry; `index` is "[3]" for a list item, ".name" for a member and empty for a
// single child. With a null `j` the entry is absent but still knows its place, so a problem
// reported on it names the right spot.
Entry Entry::Make(const json* j, const std::string& key, const std::string& index) const {
    std::string where = where_.empty() ? key : where_ + " / " + key;
    where += index;
    // A named entry says its name too: "levels[3] "Soccer #4"" is easier to find than the index.
    if (j && j->is_object())
        for (const char* label : {"name", "code"})
            if (const auto it = j->find(label); it != j->end() && it->is_string()) {
                where += " \"" + it->get<std::string>() + "\"";
                // One label is enough: "name" is tried first, and "code" is used only when there
                // is no "name" holding a string.
                break;
            }
    // The label stays out of this path, so recorded keys depend on structure alone:
    // `levels[3].goals[0]`, whatever the level is called.
    const std::string path = (path_.empty() ? key : path_ + "." + key) + index;
    return Entry(source_, j, std::move(where), path);
}

// Finds the value again by itself, so a loader can call it for any key, even one that is absent;
// the line then says "(missing)". A default-constructed entry has no source and is reported under
// "(no file)".
void Entry::Fault(const char* key, const std::string& why, const std::string& instead) const {
    std::string value = "(missing)";
    if (j_ && j_->is_object())
        if (const auto it = j_->find(key); it != j_->end()) value = Shown(*it);
    Report(source_ ? source_->path_ : std::string("(no file)"), where_,
           "\"" + std::string(key) + "\" = " + value + " " + why + "; " + instead);
}

void Entry::Problem(const std::string& what) const {
    Report(source_ ? source_->path_ : std::string("(no file)"), where_, what);
}

// Goes through all the keys rather than stopping at the first gap, so one run logs everything that
// is missing. An absent entry returns false without a line. Only presence is checked, not the kind
// of value.
bool Entry::Require(std::initializer_list<const char*> keys) const {
    if (!j_) return false;
    bool all = true;
    for (const char* key : keys)
        if (!Get(key)) {
            Problem("\"" + std::string(key) + "\" is missing");
            all = false;
        }
    return all;
}

// ---- Entry: values

float Entry::Number(const char* key, float fallback, Limits limits) const {
    // The order shared by the single-value readers: a missing key returns `fallback` at once,
    // without a log line and without holding it against `limits`.
    const json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_number()) {
        Fault(key, "is not a number", "using " + Num(fallback));
        return fallback;
    }
    const double d = v->get<double>();
    // Checked as a double, before narrowing: 1e39 is finite as a double but lies beyond the
    // largest float, about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max() || !limits.Holds(d)) {
        Fault(key, "must be " + limits.Describe(), "using " + Num(fallback));
        return fallback;
    }
    return static_cast<float>(d);
}

int Entry::Int(const char* key, int fallback, Limits limits) const {
    const json* v = Get(key);
    if (!v) return fallback;
    // The test is on how the number is written: 3.0 parses as a floating-point value and is
    // refused, although it is whole.
    if (!v->is_number_integer()) {
        Fault(key, "is not a whole number", "using " + std::to_string(fallback));
        return fallback;
    }
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. 3000000000 is above 2147483647 and does not fit.
    const bool fits = v->is_number_unsigned() ? v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                              : v->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                    v->get<int64_t>() <= std::numeric_limits<int>::max();
    // `fits` comes first, so the conversion to `int64_t` is reached only for values already known
    // to be in the range of an int.
    if (!fits || !limits.Holds(static_cast<double>(v->get<int64_t>()))) {
        Fault(key, "must be " + (fits ? limits.Describe() : std::string("a 32-bit whole number")), "using " + std::to_string(fallback));
        return fallback;
    }
    return static_cast<int>(v->get<int64_t>());
}

bool Entry::Bool(const char* key, bool fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    // No conversion from other kinds: 1 and "true" are both logged and give the fallback.
    if (!v->is_boolean()) {
        Fault(key, "is not true or false", std::string("using ") + (fallback ? "true" : "false"));
        return fallback;
    }
    return v->get<bool>();
}

std::string Entry::Text(const char* key, const std::string& fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_string()) {
        Fault(key, "is not a text", "using \"" + fallback + "\"");
        return fallback;
    }
    return v->get<std::string>();
}

namespace {
// All or nothing for the caller: on false, `out` may be partly written, as with [1, "x", 2], where
// only the first element was set. Callers therefore use it only after true. The length must be
// exactly N.
template <int N>
bool ReadVec(const json& v, const Limits& limits, float* out) {
    if (!v.is_array() || v.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        const json& c = v[static_cast<size_t>(i)];
        if (!c.is_number()) return false;
        const double d = c.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max() || !limits.Holds(d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// The wording for a failed `ReadVec`, whichever of its checks failed: "is not 3 numbers, each at
// least 0". The second half appears only when there is a finite limit.
std::string VecRule(int n, const Limits& limits) {
    std::string rule = "is not " + std::to_string(n) + " numbers";
    if (std::isfinite(limits.low) || std::isfinite(limits.high)) rule += ", each " + limits.Describe();
    return rule;
}
} // namespace

glm::vec2 Entry::Vec2(const char* key, glm::vec2 fallback, Limits limits) const {
    const json* v = Get(key);
    if (!v) return fallback;
    float out[2];
    if (!ReadVec<2>(*v, limits, out)) {
        // `ShowVec` walks on from the address of `x`, which works because glm stores the
        // components one after the other.
        Fault(key, VecRule(2, limits), "using " + ShowVec(&fallback.x, 2));
        return fallback;
    }
    return {out[0], out[1]};
}

glm::vec3 Entry::Vec3(const char* key, glm::vec3 fallback, Limits limits) const {
    const json* v = Get(key);
    if (!v) return fallback;
    float out[3];
    if (!ReadVec<3>(*v, limits, out)) {
        Fault(key, VecRule(3, limits), "using " + ShowVec(&fallback.x, 3));
        return fallback;
    }
    return {out[0], out[1], out[2]};
}

glm::ivec2 Entry::IntPair(const char* key, glm::ivec2 fallback, Limits limits) const {
    const json* v = Get(key);
    if (!v) return fallback;
    bool ok = v->is_array() && v->size() == 2;
    // `out` is filled in place, but one bad number discards it whole: the result is the file's
    // pair or the fallback pair, never a mix.
    glm::ivec2 out = fallback;
    for (size_t i = 0; ok && i < 2; ++i) {
        const json& c = (*v)[i];
        ok = c.is_number_integer() && c.get<int64_t>() > -1000000 && c.get<int64_t>() < 1000000 &&
             limits.Holds(static_cast<double>(c.get<int64_t>()));
        if (ok) out[static_cast<int>(i)] = static_cast<int>(c.get<int64_t>());
    }
    if (!ok) {
        std::string rule = "is not two whole numbers";
        if (std::isfinite(limits.low) || std::isfinite(limits.high)) rule += ", each " + limits.Describe();
        Fault(key, rule, "using [" + std::to_string(fallback.x) + ", " + std::to_string(fallback.y) + "]");
        return fallback;
    }
    return out;
}

// `fallback` covers only a missing key. A value that is present but unreadable gives the bad
// colour instead, so the mistake shows on screen.
Color Entry::ColorAt(const char* key, Color fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    if (v->is_string())
        if (auto c = ParseColor(v->get_ref<const std::string&>())) return *c;
    Fault(key, kColorSyntax, "drawn magenta");
    return BadColor();
}

std::vector<float> Entry::Numbers(const char* key, Limits limits) const {
    std::vector<float> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fault(key, "is not a list of numbers", "using none");
        return out;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const json& item = (*v)[i];
        // A non-number becomes NaN, which `isfinite` rejects, so one condition covers wrong kind,
        // overflow and range.
        const double d = item.is_number() ? item.get<double>() : NAN;
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() && limits.Holds(d))
            out.push_back(static_cast<float>(d));
        else
            Problem("\"" + std::string(key) + "\"[" + std::to_string(i) + "] = " + Shown(item) + " must be " +
                    limits.Describe() + "; left out");
    }
    return out;
}

// Left-out items close the gap: ["a", 5, "b"] gives two texts, with "b" at index 1. The log line
// still gives the index in the file, [1] for the 5.
std::vector<std::string> Entry::Texts(const char* key) const {
    std::vector<std::string> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fault(key, "is not a list of texts", "using none");
        return out;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const json& item = (*v)[i];
        if (item.is_string())
            out.push_back(item.get<std::string>());
        else
            Problem("\"" + std::string(key) + "\"[" + std::to_string(i) + "] = " + Shown(item) + " is not a text; left out");
    }
    return out;
}

std::vector<Color> Entry::Colors(const char* key) const {
    std::vector<Color> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fault(key, "is not a list of colours", "using none");
        return out;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const json& item = (*v)[i];
        std::optional<Color> c;
        if (item.is_string()) c = ParseColor(item.get_ref<const std::string&>());
        if (!c) {
            Problem("\"" + std::string(key) + "\"[" + std::to_string(i) + "] = " + Shown(item) + " " + kColorSyntax +
                    "; drawn magenta");
            // Unlike the other plain lists, a bad item is replaced and not dropped, so the result
            // has as many colours as the file's list and the positions still match.
            c = BadColor();
        }
        out.push_back(*c);
    }
    return out;
}

std::vector<glm::vec2> Entry::Vec2s(const char* key, Limits limits) const {
    std::vector<glm::vec2> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fault(key, "is not a list of pairs of numbers", "using none");
        return out;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        float p[2];
        if (ReadVec<2>((*v)[i], limits, p))
            out.emplace_back(p[0], p[1]);
        else
            Problem("\"" + std::string(key) + "\"[" + std::to_string(i) + "] = " + Shown((*v)[i]) + " " + VecRule(2, limits) +
                    "; left out");
    }
    return out;
}

// A row stands or falls as a whole: one bad number, or a length other than `width`, drops it, and
// later rows move up. With `width` 3, [[1,2,3],[4,5]] gives one row.
std::vector<std::vector<int>> Entry::IntRows(const char* key, size_t width, Limits limits) const {
    std::vector<std::vector<int>> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fault(key, "is not a list of lists of whole numbers", "using none");
        return out;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const json& row = (*v)[i];
        std::vector<int> numbers;
        // The empty test matters for `width` 0, where the length check lets everything through.
        bool ok = row.is_array() && !row.empty() && (width == 0 || row.size() == width);
        for (size_t k = 0; ok && k < row.size(); ++k) {
            ok = row[k].is_number_integer() && row[k].get<int64_t>() > -1000000 && row[k].get<int64_t>() < 1000000 &&
                 limits.Holds(static_cast<double>(row[k].get<int64_t>()));
            if (ok) numbers.push_back(static_cast<int>(row[k].get<int64_t>()));
        }
        if (ok)
            out.push_back(std::move(numbers));
        else
            Problem("\"" + std::string(key) + "\"[" + std::to_string(i) + "] = " + Shown(row) + " is not " +
                    (width ? std::to_string(width) : std::string("a list of")) + " whole numbers" +
                    (std::isfinite(limits.low) || std::isfinite(limits.high) ? ", each " + limits.Describe() : std::string()) +
                    "; left out");
    }
    return out;
}

// ---- Entry: nested

Entry Entry::Child(const char* key) const {
    const json* v = Get(key);
    if (!v) return Make(nullptr, key, "");
    if (!v->is_object()) {
        Fault(key, "is not an object", "everything in it takes its default");
        return Make(nullptr, key, "");
    }
    return Make(v, key, "");
}

// Gives one entry per item of the list, in order, so index i here is index i in the file. Callers
// have to expect entries whose `exists()` is false.
std::vector<Entry> Entry::Slots(const char* key) const {
    std::vector<Entry> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_array()) {
        Fault(key, "is not a list", "using none");
        return out;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const json& item = (*v)[i];
        const std::string index = "[" + std::to_string(i) + "]";
        if (item.is_object()) {
            out.push_back(Make(&item, key, index));
        } else {
            Problem("\"" + std::string(key) + "\"" + index + " = " + Shown(item) + " is not an object; left out");
            out.push_back(Make(nullptr, key, index));
        }
    }
    return out;
}

// Filters `Slots`, which has already logged the bad items. For [{}, 5, {}], `Slots` gives three
// entries and this gives two, the second still named with [2].
std::vector<Entry> Entry::List(const char* key) const {
    std::vector<Entry> out;
    for (Entry& e : Slots(key))
        if (e.exists()) out.push_back(std::move(e));
    return out;
}

std::vector<std::pair<std::string, Entry>> Entry::Members(const char* key) const {
    std::vector<std::pair<std::string, Entry>> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_object()) {
        Fault(key, "is not an object", "using none");
        return out;
    }
    for (const auto& [name, item] : v->items()) {
        const std::string index = "." + name;
        // Member names come from the file rather than from the loader, so they never pass through
        // `Get` and are recorded here, even when the member is then left out.
        if (R().recordKeys) R().keys[source_->path_].insert((path_.empty() ? key : path_ + "." + key) + index);
        if (item.is_object())
            out.emplace_back(name, Make(&item, key, index));
        else
            Problem("\"" + std::string(key) + "\"." + name + " = " + Shown(item) + " is not an object; left out");
    }
    return out;
}

std::vector<std::pair<std::string, Color>> Entry::ColorMembers(const char* key) const {
    std::vector<std::pair<std::string, Color>> out;
    const json* v = Get(key);
    if (!v) return out;
    if (!v->is_object()) {
        Fault(key, "is not an object of colours", "using none");
        return out;
    }
    for (const auto& [name, item] : v->items()) {
        R().keys[source_->path_].insert((path_.empty() ? key : path_ + "." + key) + std::string(".") + name);
        std::optional<Color> c;
        if (item.is_string()) c = ParseColor(item.get_ref<const std::string&>());
        // A malformed colour keeps its name in the result, so a lookup by that name finds magenta
        // instead of nothing.
        if (!c) {
            Problem("\"" + std::string(key) + "\"." + name + " = " + Shown(item) + " " + kColorSyntax + "; drawn magenta");
            c = BadColor();
        }
        out.emplace_back(name, *c);
    }
    return out;
}

} // namespace gf::content
