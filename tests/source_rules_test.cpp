// Rules the source tree keeps, checked on the real files: folders include only folders below them,
// only platform/ sees the SDL, OpenGL, Bullet, Box2D and stb headers, and every identifier is plain
// ASCII with a spelling C++ does not reserve.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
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

    static const std::regex reserved(R"(\b(_[A-Z]\w*|\w*__\w*)\b)");
    static const std::regex include(R"(^\s*#\s*include\b)");
    std::istringstream code(CodeOnly(text));
    std::string line;
    for (int n = 1; std::getline(code, line); ++n) {
        if (std::regex_search(line, include)) continue;  // a header's name is not an identifier
        if (std::any_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
            report(n, "has a letter outside ASCII in its code");
        for (std::sregex_iterator it(line.begin(), line.end(), reserved), end; it != end; ++it)
            report(n, "uses the reserved name " + it->str());
    }
    return problems;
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
        {"game", "// _Start, \xD0\xA1ountries\nLog(\"\xD0\x9D\xD0\xB5 _Reset\"); char c = '_';\n", ""},
        {"game", "auto s = R\"x(_Stop \"\xD0\x96\")x\"; int Start_ = 0x1'000;\n", ""},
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
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            ++files;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            for (std::string& p : Problems(folder, name, Read(entry.path()), privateHeaders)) problems.push_back(std::move(p));
        }
    }
    EXPECT_GT(files, 100);
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

} // namespace
