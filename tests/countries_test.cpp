/*
 * Checks the path from a flag file to finished sprites: designs are loaded from JSON, painted to
 * RGBA pixels and handed to an uploader, whose sprites make up the list that random picks draw
 * from. An in-memory store takes the place of the atlas, so the tests can read the pictures back
 * or refuse one. The log's line count serves as the measure of complaints: it must stay put for
 * the shipped file and grow for bad input.
 */
#include "content/countries_content.h"
#include "content/flag_painter.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace gf {
namespace {

// Four bytes per pixel, rows from the top without padding. Nothing is checked, so `x` and `y` must
// lie inside the picture.
Rgba8 Pixel(const std::vector<uint8_t>& img, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {img[i], img[i + 1], img[i + 2], img[i + 3]};
}

Rgba8 Hex(const char* text) {
    Rgba8 c{};
    EXPECT_TRUE(ParseHexColor(text, c)) << text;
    return c;
}

// The result points into `designs` and is valid only as long as that vector is; null when no flag
// has the code.
const FlagDesign* Find(const std::vector<FlagDesign>& designs, const std::string& code) {
    for (const auto& d : designs)
        if (d.code == code) return &d;
    return nullptr;
}

// Keeps the pictures it is handed, the way the sprite atlas would.
struct PictureStore {
    // A deque, because sprites keep pointers to these entries and its push_back does not move
    // existing elements as a vector's could.
    std::deque<SpriteInfo> infos;
    std::map<std::string, std::vector<uint8_t>> pixels;
    std::set<std::string> refuse;

    // The returned function holds `this`, so the store must outlive it.
    FlagUploader Uploader() {
        return [this](const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
            // An empty sprite is how an uploader reports failure.
            if (refuse.count(name)) return Sprite();
            EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4) << name;
            infos.push_back(SpriteInfo{name, {w, h}});
            pixels[name] = rgba;
            return Sprite(&infos.back());
        };
    }
};

TEST(Countries, ShippedFlagsAreManyDistinctAndAllReachable) {
    const int linesBefore = Log::LineCount();
    const auto designs = LoadFlagDesigns(CountriesAssetPath());
    EXPECT_EQ(Log::LineCount(), linesBefore) << "the shipped file loads without complaint";
    ASSERT_GE(designs.size(), 24u);
    std::set<std::string> codes;
    for (const auto& d : designs) {
        EXPECT_TRUE(codes.insert(d.code).second) << d.code;
        EXPECT_FALSE(d.name.empty());
    }

    PictureStore store;
    const Countries countries = BuildCountries(designs, store.Uploader());
    ASSERT_EQ(countries.flags.size(), designs.size());
    for (size_t i = 0; i < designs.size(); ++i) {
        const SpriteInfo& info = *countries.flags[i].info();
        EXPECT_EQ(info.name, "flag_" + designs[i].code);
        EXPECT_EQ(info.pixelSize.y, FLAGHEIGHT);
        // Widths are whole pixels, so the sprite's aspect can differ slightly from the design's;
        // the tolerance is one pixel of width.
        EXPECT_NEAR(countries.flags[i].aspect(), designs[i].aspect, 1.0f / FLAGHEIGHT) << designs[i].code;
    }

    // The pick returns shipped flags and reaches all of them.
    Random random(9);
    std::set<const SpriteInfo*> picked;
    // Each flag has its own SpriteInfo, so the number of distinct pointers is the number of flags
    // reached. The fixed seed makes the outcome repeatable.
    for (int i = 0; i < 2000; ++i) picked.insert(countries.ReturnRandomSprite(random).info());
    EXPECT_EQ(picked.size(), countries.flags.size());
    // With no flags to choose from, the pick is an empty sprite.
    EXPECT_FALSE(Countries{}.ReturnRandomSprite(random));
}

TEST(Countries, PainterPutsStripesAndEmblemsWhereTheyBelong) {
    const auto designs = LoadFlagDesigns(CountriesAssetPath());
    struct Probe {
        const char* code;
        float u, v;
        const char* color;
    };
    // Positions are fractions of width and height from the top left. ES at 0.3 tests the weights:
    // the double middle stripe starts at 1/4, whereas with equal stripes it would start at 1/3 and
    // this point would still be red.
    const Probe probes[] = {
        {"FR", 0.15f, 0.5f, "#0055A4"}, {"FR", 0.5f, 0.5f, "#FFFFFF"}, {"FR", 0.85f, 0.5f, "#EF4135"},
        {"ES", 0.5f, 0.1f, "#AA151B"},  {"ES", 0.5f, 0.3f, "#F1BF00"},  // the middle stripe is twice as wide
        {"JP", 0.5f, 0.5f, "#BC002D"},  {"JP", 0.05f, 0.05f, "#FFFFFF"},
        {"SE", 0.375f, 0.1f, "#FECC02"}, {"SE", 0.9f, 0.5f, "#FECC02"}, {"SE", 0.1f, 0.1f, "#006AA7"},
        {"NO", 0.364f, 0.5f, "#00205B"}, {"NO", 0.43f, 0.2f, "#FFFFFF"},  // blue cross over the white
        {"VN", 0.5f, 0.5f, "#FFFF00"},  {"VN", 0.5f, 0.3f, "#FFFF00"}, {"VN", 0.4f, 0.25f, "#DA251D"},
    };
    constexpr int W = 60, H = 40;
    for (const auto& p : probes) {
        const FlagDesign* flag = Find(designs, p.code);
        ASSERT_TRUE(flag) << p.code;
        const auto img = PaintFlag(*flag, W, H);
        // The cast rounds down to a pixel: u 0.375 of 60 is 22.5, so column 22.
        const Rgba8 got = Pixel(img, W, static_cast<int>(p.u * W), static_cast<int>(p.v * H));
        EXPECT_EQ(got, Hex(p.color)) << p.code << " at " << p.u << ", " << p.v;
    }

    // What is stored is what the painter drew, at the flag's own width.
    PictureStore store;
    const FlagDesign* ie = Find(designs, "IE");
    ASSERT_TRUE(ie);
    const Countries one = BuildCountries({*ie}, store.Uploader());
    ASSERT_EQ(one.flags.size(), 1u);
    EXPECT_EQ(one.flags[0].info()->pixelSize, glm::ivec2(2 * FLAGHEIGHT, FLAGHEIGHT));
    EXPECT_EQ(store.pixels["flag_IE"], PaintFlag(*ie, 2 * FLAGHEIGHT, FLAGHEIGHT));
}

TEST(Countries, PainterBlendsPixelsOnAnEdge) {
    FlagDesign halves;
    halves.layout = FlagDesign::Layout::Horizontal;
    halves.colors = {{255, 0, 0, 255}, {255, 255, 255, 255}};
    // Two stripes over three rows meet at 1.5, so the middle row is half red and half white. Red
    // stays 255, and green is the mean of 0 and 255, about 128.
    const auto img = PaintFlag(halves, 1, 3);  // the edge runs through the middle row
    EXPECT_EQ(Pixel(img, 1, 0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(img, 1, 0, 2), (Rgba8{255, 255, 255, 255}));
    const Rgba8 mid = Pixel(img, 1, 0, 1);
    EXPECT_EQ(mid[0], 255);
    EXPECT_NEAR(mid[1], 128, 1);
    // A picture with no width comes back as an empty buffer.
    EXPECT_TRUE(PaintFlag(halves, 0, 10).empty());
}

TEST(Countries, BadFilesAndValuesAreLoggedAndCostOnlyThemselves) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("gf_countries_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"missing", nullptr, {"XX"}},
        {"damaged", "{\"flags\": [{\"code\"", {"XX"}},
        {"no list", "{\"flag\": []}", {"XX"}},
        {"bad entries",
         R"({"flags": [
             {"code": "AA", "colors": ["#12345"]},
             {"code": "BB", "layout": "diagonal", "colors": ["#000000"]},
             {"code": "CC", "layout": "horizontal", "colors": ["#000000", "#FFFFFF"], "weights": [1]},
             {"code": "DD", "colors": ["#000000"], "emblems": [{"shape": "moon", "color": "#FFFFFF"}]},
             {"code": "EE", "colors": ["#000000"], "aspect": "wide"},
             {"colors": ["#000000"]},
             {"code": "OK", "layout": "vertical", "colors": ["#000000", "#FFFFFFFF"]}
           ]})",
         // A bad value costs only itself; only a flag with no code to name it is left out.
         {"AA", "BB", "CC", "DD", "EE", "OK"}},
    };
    for (const auto& c : cases) {
        const auto path = (dir / (std::string(c.name) + ".json")).string();
        std::filesystem::remove(path);
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before it is loaded.
        if (c.text) std::ofstream(path) << c.text;
        const int linesBefore = Log::LineCount();
        const auto designs = LoadFlagDesigns(path);
        EXPECT_GT(Log::LineCount(), linesBefore) << c.name;
        std::vector<std::string> codes;
        for (const auto& d : designs) codes.push_back(d.code);
        EXPECT_EQ(codes, c.codes) << c.name;
        if (std::string(c.name) == "bad entries") {
            EXPECT_EQ(Find(designs, "AA")->colors.front(), Hex("#FF00FF"));  // a bad colour shows magenta
            EXPECT_EQ(Find(designs, "BB")->layout, FlagDesign::Layout::Solid);
            // One weight for two colours does not fit, so the weights are dropped as a whole and
            // the colours stay.
            EXPECT_TRUE(Find(designs, "CC")->weights.empty());
            EXPECT_TRUE(Find(designs, "DD")->emblems.empty());
            EXPECT_FLOAT_EQ(Find(designs, "EE")->aspect, FlagDesign{}.aspect);
        }
    }
    std::filesystem::remove_all(dir);

    // A picture that cannot be stored leaves that flag out, with a line.
    PictureStore store;
    store.refuse = {"flag_FR"};
    FlagDesign fr, it;
    fr.code = "FR";
    it.code = "IT";
    fr.colors = it.colors = {{0, 0, 0, 255}};
    // The width must be limited before it becomes an integer, as 1e30 heights would not fit in
    // one.
    it.aspect = 1e30f;  // drawn, but no wider than four heights
    const int linesBefore = Log::LineCount();
    const Countries countries = BuildCountries({fr, it}, store.Uploader());
    EXPECT_GT(Log::LineCount(), linesBefore);
    ASSERT_EQ(countries.flags.size(), 1u);
    // A flag left out closes the gap: IT was the second design but is now at index 0, so indexes
    // match the designs only when every upload succeeds.
    EXPECT_EQ(countries.flags[0].info()->name, "flag_IT");
    EXPECT_EQ(countries.flags[0].info()->pixelSize, glm::ivec2(4 * FLAGHEIGHT, FLAGHEIGHT));
}

} // namespace
} // namespace gf
