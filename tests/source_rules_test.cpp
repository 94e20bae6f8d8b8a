// Rules the source tree keeps, checked on the real files: folders include only folders below them,
// only platform/ sees the SDL, OpenGL, Bullet, Box2D and stb headers, every identifier is plain ASCII
// with a spelling C++ does not reserve, and no two sources of one folder keep an internal name of the
// same spelling, since a unity build compiles them as one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top; a folder may include its own headers and those of folders before it.
constexpr std::array<const char*, 8> kLayers = {"platform", "flight",  "driving", "opponents",
                                                "rewards",  "game",    "content", "app"};
// Above every layer: they may include anything but the libraries themselves.
constexpr std::array<const char*, 2> kOutside = {"tests", "bench"};

int Rank(const std::string& folder) {
    const auto it = std::find(kLayers.begin(), kLayers.end(), folder);
    return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

bool IsLibraryHeader(const std::string& header) {
    static const std::regex library(
        R"(^(SDL[^/]*|SDL2/.*|epoxy/.*|GL/.*|GLES[^/]*/.*|EGL/.*|KHR/.*|bullet/.*|bt[A-Z].*|LinearMath/.*|)"
        R"(Bullet[A-Za-z]*/.*|box2d/.*|stb[^/]*|stb/.*)$)");
    return std::regex_match(header, library);
}

struct Include {
    int line;
    bool angled;
    std::string header;
};

std::vector<Include> Includes(const std::string& text) {
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, directive)) out.push_back({n, m[1] == "<", m[2]});
    }
    return out;
}

// The code with comments, string and character literals blanked out; line breaks are kept.
std::string CodeOnly(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    auto blank = [&](size_t end) {
        for (; i < end && i < s.size(); ++i) out += s[i] == '\n' ? '\n' : ' ';
    };
    while (i < s.size()) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '/' && next == '/') {
            blank(s.find('\n', i));
        } else if (c == '/' && next == '*') {
            const size_t end = s.find("*/", i + 2);
            blank(end == std::string::npos ? s.size() : end + 2);
        } else if (c == 'R' && next == '"' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            const size_t open = s.find('(', i);
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            blank(end == std::string::npos ? s.size() : end + close.size());
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))))) {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            blank(j + 1);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// What is wrong with one file of `folder` (a layer or one of kOutside), one line per problem.
std::vector<std::string> Problems(const std::string& folder, const std::string& name, const std::string& text,
                                  const std::set<std::string>& privateHeaders) {
    std::vector<std::string> problems;
    auto report = [&](int line, const std::string& what) { problems.push_back(name + ":" + std::to_string(line) + ": " + what); };
    const int rank = Rank(folder);
    // The bare baselines in bench/bare/ are written straight against the libraries, on purpose.
    const bool engine = folder == "platform" || name.rfind("bench/bare/", 0) == 0;
    for (const Include& inc : Includes(text)) {
        if (inc.angled && IsLibraryHeader(inc.header) && !engine) {
            report(inc.line, "includes the library header <" + inc.header + ">, which only platform/ may see");
            continue;
        }
        if (inc.angled) continue;
        if (privateHeaders.count(inc.header) && !engine)
            report(inc.line, "includes \"" + inc.header + "\", a platform header that pulls in a library header");
        const std::string target = inc.header.substr(0, inc.header.find('/'));
        if (rank >= 0 && Rank(target) > rank)
            report(inc.line, "includes \"" + inc.header + "\": " + target + "/ lies above " + folder + "/");
    }

    // Inside namespace gf, a bare testing:: finds gf::testing (the rigs) once a unity batch holds a rig.
    static const std::regex bareGtest(
        R"((^|[^:\w])testing::(Message|Test|TestWithParam|Values|ValuesIn|Combine|Range|Bool|UnitTest|TestInfo|)"
        R"(TestParamInfo|AssertionResult|AssertionSuccess|AssertionFailure|Environment|InitGoogleTest)\b)");
    static const std::regex reserved(R"(\b(_[A-Z]\w*|\w*__\w*)\b)");
    static const std::regex include(R"(^\s*#\s*include\b)");
    // A condition may ask about the compiler's own names (__EMSCRIPTEN__, __has_include): it declares none.
    static const std::regex condition(R"(^\s*#\s*(if|ifdef|ifndef|elif|endif)\b)");
    std::istringstream code(CodeOnly(text));
    std::string line;
    for (int n = 1; std::getline(code, line); ++n) {
        if (std::regex_search(line, include)) continue;  // a header's name is not an identifier
        const bool asks = std::regex_search(line, condition);
        if (std::any_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
            report(n, "has a letter outside ASCII in its code");
        for (std::sregex_iterator it(line.begin(), line.end(), reserved), end; it != end && !asks; ++it)
            report(n, "uses the reserved name " + it->str());
        if (std::regex_search(line, bareGtest)) report(n, "names GoogleTest's testing:: without the leading ::");
    }
    return problems;
}

// The names a .cpp file keeps to itself at namespace scope: what its anonymous namespaces declare,
// and what it declares static or const there. Two files of one library must not share one, because a
// unity build compiles them as one file.
std::set<std::string> InternalNames(const std::string& text) {
    const std::string code = CodeOnly(text);
    std::vector<std::string> tokens;
    for (size_t i = 0; i < code.size();) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (code[i] == '#') {  // preprocessor lines say nothing here
            i = code.find('\n', i);
            if (i == std::string::npos) i = code.size();
        } else if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < code.size() && (std::isalnum(static_cast<unsigned char>(code[j])) || code[j] == '_')) ++j;
            tokens.push_back(code.substr(i, j - i));
            i = j;
        } else if (code.compare(i, 2, "::") == 0) {
            tokens.push_back("::");
            i += 2;
        } else if (std::isdigit(c)) {
            while (i < code.size() && (std::isalnum(static_cast<unsigned char>(code[i])) || code[i] == '.' || code[i] == '\'')) ++i;
            tokens.push_back("0");
        } else {
            tokens.push_back(std::string(1, code[i++]));
        }
    }
    auto isName = [](const std::string& t) { return std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_'; };
    // The declared name of a declaration's head, or "" when it declares none worth keeping.
    auto nameOf = [&](std::vector<std::string> head, bool anonymous) -> std::string {
        if (!head.empty() && head[0] == "template") {  // drop the template's parameter list
            size_t k = 1;
            for (int angle = 0; k < head.size(); ++k) {
                angle += head[k] == "<" ? 1 : head[k] == ">" ? -1 : 0;
                if (angle == 0) break;
            }
            head.erase(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(k + 1, head.size())));
        }
        // An alias may be declared again as long as it names the same type.
        if (head.empty() || head[0] == "namespace" || head[0] == "using" || head[0] == "extern" ||
            head[0] == "friend" || head[0] == "static_assert")
            return "";
        const bool internal = anonymous || head[0] == "static" ||
                              std::find(head.begin(), head.end(), "constexpr") != head.end() ||
                              (head[0] == "const" && std::find(head.begin(), head.end(), "inline") == head.end());
        if (!internal || std::find(head.begin(), head.end(), "operator") != head.end()) return "";
        // A macro's use, such as TEST(...), declares nothing of its own.
        if (head.size() == 1 && std::all_of(head[0].begin(), head[0].end(), [](char ch) { return std::isupper(static_cast<unsigned char>(ch)) || ch == '_' || std::isdigit(static_cast<unsigned char>(ch)); }))
            return "";
        for (size_t k = 0; k + 1 < head.size(); ++k)
            if (head[k] == "struct" || head[k] == "class" || head[k] == "union" || head[k] == "enum")
                return head[k + 1] == "class" || head[k + 1] == "struct" ? (k + 2 < head.size() ? head[k + 2] : "") : head[k + 1];
        int angle = 0;
        std::string last;
        for (const std::string& t : head) {
            if (t == "<") ++angle;
            else if (t == ">") --angle;
            else if (angle == 0 && isName(t)) last = t;
        }
        return last;
    };
    std::set<std::string> names;
    // Scopes: 'a' an anonymous namespace, 'n' a named one, 'o' anything else (bodies, classes, initialisers).
    std::vector<char> scopes;
    std::vector<std::string> spaces;  // the names of the named namespaces open, one entry per scope
    std::vector<std::string> head;
    bool headDone = false;  // the name is known; the rest up to ';' or the body is skipped
    int parens = 0, angle = 0;
    auto atNamespaceScope = [&] { return std::all_of(scopes.begin(), scopes.end(), [](char k) { return k != 'o'; }); };
    auto take = [&] {
        const bool anonymous = !scopes.empty() && scopes.back() == 'a';
        const std::string n = nameOf(head, anonymous);
        std::string path;
        for (const std::string& space : spaces) path += space.empty() ? "" : space + "::";
        if (!n.empty()) names.insert(path + n);
    };
    for (const std::string& t : tokens) {
        const bool top = atNamespaceScope() && parens == 0;
        if (t == "{") {
            char kind = 'o';
            if (top && !head.empty() && head.back() == "namespace") kind = 'a';
            else if (top && !head.empty() && head[0] == "namespace") kind = 'n';
            if (top && kind == 'o' && !headDone) take();
            std::string space;
            if (kind == 'n')
                for (size_t k = 1; k < head.size(); ++k) space += head[k];
            scopes.push_back(kind);
            spaces.push_back(space);
            head.clear();
            headDone = false;
            angle = 0;
        } else if (t == "}") {
            if (!scopes.empty()) {
                scopes.pop_back();
                spaces.pop_back();
            }
            if (atNamespaceScope()) {
                head.clear();
                headDone = false;
                angle = 0;
            }
        } else if (!atNamespaceScope()) {
            continue;
        } else if (t == "(") {
            if (parens++ == 0 && !headDone && angle == 0) {
                take();
                headDone = true;
            }
        } else if (t == ")") {
            --parens;
        } else if (parens > 0) {
            continue;
        } else if (t == ";") {
            if (!headDone) take();
            head.clear();
            headDone = false;
            angle = 0;
        } else if ((t == "=" || t == "[" || t == ":") && !headDone && angle == 0) {
            take();
            headDone = true;
        } else if (!headDone) {
            if (t == "<") ++angle;
            if (t == ">") --angle;
            head.push_back(t);
        }
    }
    return names;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp";
}

TEST(SourceRules, CatchEachKindOfFault) {
    const std::set<std::string> privateHeaders = {"platform/physics/bullet_state.h"};
    struct Case {
        const char* folder;
        const char* text;
        const char* fault;  // part of the expected problem, or "" for none
    };
    const Case cases[] = {
        {"flight", "#include \"flight/iman.h\"\n#include \"platform/core/ref.h\"\n", ""},
        {"flight", "#include \"game/game_manager.h\"\n", "game/ lies above flight/"},
        {"driving", "#include \"opponents/follow_name.h\"\n", "opponents/ lies above driving/"},
        {"app", "#include \"content/game_scene.h\"\n#include \"game/ui.h\"\n", ""},
        {"game", "#include <SDL.h>\n", "<SDL.h>"},
        {"content", "#  include <btBulletDynamicsCommon.h>\n", "<btBulletDynamicsCommon.h>"},
        {"tests", "#include <box2d/box2d.h>\n", "<box2d/box2d.h>"},
        {"bench", "#include <epoxy/gl.h>\n", "<epoxy/gl.h>"},
        {"rewards", "#include <stb/stb_image_write.h>\n", "<stb/stb_image_write.h>"},
        {"tests", "#include \"platform/physics/bullet_state.h\"\n", "pulls in a library header"},
        {"tests", "#include \"app/run.h\"\n#include <glm/vec3.hpp>\n#include <nlohmann/json.hpp>\n", ""},
        {"platform", "#include <SDL.h>\n#include \"platform/core/log.h\"\n", ""},
        {"platform", "#include \"game/ui.h\"\n", "game/ lies above platform/"},
        {"opponents", "class \xD0\xA1ountries {};\n", "outside ASCII"},
        {"driving", "void _Start();\n", "reserved name _Start"},
        {"flight", "int a__b = 0;\n", "reserved name a__b"},
        {"platform", "#if defined(__wasm__) && __has_include(<coroutine>)\n#endif\n", ""},
        {"platform", "#ifdef __EMSCRIPTEN__\n#define GF__WEB 1\n#endif\n", "reserved name GF__WEB"},
        {"game", "// _Start, \xD0\xA1ountries\nLog(\"\xD0\x9D\xD0\xB5 _Reset\"); char c = '_';\n", ""},
        {"game", "auto s = R\"x(_Stop \"\xD0\x96\")x\"; int Start_ = 0x1'000;\n", ""},
        {"tests", "SCOPED_TRACE(testing::Message() << 1);\n", "without the leading ::"},
        {"tests", "SCOPED_TRACE(::testing::Message() << 1); testing::TargetRig rig;\n", ""},
    };
    for (const Case& c : cases) {
        const auto problems = Problems(c.folder, "file", c.text, privateHeaders);
        if (*c.fault == '\0') {
            EXPECT_TRUE(problems.empty()) << c.folder << ": " << c.text << (problems.empty() ? "" : problems[0]);
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.folder << ": " << c.text;
            EXPECT_NE(problems[0].find(c.fault), std::string::npos) << problems[0];
        }
    }
    const char* bullet = "#include <btBulletDynamicsCommon.h>\n";
    EXPECT_TRUE(Problems("bench", "bench/bare/bullet_match.cpp", bullet, privateHeaders).empty());
    EXPECT_EQ(Problems("bench", "bench/bullet_match.cpp", bullet, privateHeaders).size(), 1u);
}

TEST(SourceRules, InternalNamesAreFoundInEachFormOfDeclaration) {
    const std::string text = R"(
namespace gf {
namespace {
constexpr float kPi = 3.14f;
const std::string kEmptyName;
struct Batch { int n = 0; void Add() {} };
enum class Side { Left, Right };
using Lines = std::vector<std::string>;
std::function<void(int)> hook;
template <class T> T Twice(T v) { return v + v; }
TEST(Suite, Case) { EXPECT_TRUE(true); }
glm::vec3 Vec3(const json& j, const char* key, glm::vec3 fallback = {0, 0, 0}) {
    auto inner = [](int x) { return x; };
    return fallback;
}
bool operator==(const Batch& a, const Batch& b) { return a.n == b.n; }
}  // namespace
static int Counter(int x) { return x; }
constexpr int kLayer = 13;
int Exported(int x) { return x; }
void Batch2::Member() {}
namespace inner { int Deep(); static int kept = 0; }
}  // namespace gf
)";
    const std::set<std::string> want = {"gf::kPi",    "gf::kEmptyName", "gf::Batch",   "gf::Side",
                                        "gf::hook",   "gf::Twice",      "gf::Vec3",    "gf::Counter",
                                        "gf::kLayer", "gf::inner::kept"};
    EXPECT_EQ(InternalNames(text), want);
}

TEST(SourceRules, TheSourceTreeKeepsThem) {
    const fs::path root = GF_SOURCE_DIR;
    // Platform headers that include a library header are private to platform/.
    std::set<std::string> privateHeaders;
    for (const auto& entry : fs::recursive_directory_iterator(root / "platform")) {
        if (entry.path().extension() != ".h") continue;
        for (const Include& inc : Includes(Read(entry.path())))
            if (inc.angled && IsLibraryHeader(inc.header))
                privateHeaders.insert(fs::relative(entry.path(), root).generic_string());
    }
    std::vector<std::string> folders(kLayers.begin(), kLayers.end());
    folders.insert(folders.end(), kOutside.begin(), kOutside.end());
    int files = 0;
    std::vector<std::string> problems;
    for (const std::string& folder : folders) {
        ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
        std::map<std::string, std::string> keptBy;  // internal name -> the file of this folder that has it
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            ++files;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            const std::string text = Read(entry.path());
            for (std::string& p : Problems(folder, name, text, privateHeaders)) problems.push_back(std::move(p));
            if (entry.path().extension() != ".cpp") continue;
            for (const std::string& n : InternalNames(text)) {
                const auto [it, fresh] = keptBy.emplace(n, name);
                if (!fresh)
                    problems.push_back(name + " and " + it->second + " both keep a " + n +
                                       " of their own; a unity build compiles them as one file: share it or rename one");
            }
        }
    }
    EXPECT_GT(files, 100);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

} // namespace
