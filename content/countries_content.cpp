/*
 * Turns a JSON list of flags into designs and the designs into sprites. ReadFlag and ReadEmblem
 * check one entry each and either repair it or give nullopt, so LoadFlags hands on only designs
 * with a code and at least one colour. Both build functions end in BuildCountriesLazily, which
 * names and sizes the pictures and passes the uploader a painter instead of pixels; BuildCountries
 * simply runs that painter at once. No state is kept between calls.
 */
#include "content/countries_content.h"

#include "content/content_reader.h"
#include "content/flag_painter.h"
#include "platform/core/log.h"
#include "platform/storage/asset_folder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace gf {

namespace {

using content::Entry;

// Clamping comes before the cast because a float far outside 0 to 255 has no defined uint8_t
// value. Rounding takes 0.5 to 127.5 and then to 128.
Rgba8 ToRgba8(const Color& c) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

std::optional<FlagEmblem> ReadEmblem(const Entry& j) {
    FlagEmblem e;
    if (!j.Require({"shape", "color"})) {
        j.Problem("left out");
        return std::nullopt;
    }
    const std::string shape = j.Text("shape", "");
    if (shape == "circle") e.shape = FlagEmblem::Shape::Circle;
    else if (shape == "cross") e.shape = FlagEmblem::Shape::Cross;
    else if (shape == "nordic-cross") e.shape = FlagEmblem::Shape::NordicCross;
    else if (shape == "star") e.shape = FlagEmblem::Shape::Star;
    else {
        j.Fault("shape", "is none of circle, cross, nordic-cross, star", "the emblem is left out");
        return std::nullopt;
    }
    // Position, size and length fall back to the FlagEmblem defaults, so an entry needs only shape
    // and color.
    e.color = ToRgba8(j.ColorAt("color", content::BadColor()));
    e.x = j.Number("x", e.x, content::Between(0.0, 1.0));
    e.y = j.Number("y", e.y, content::Between(0.0, 1.0));
    e.size = j.Number("size", e.size, content::Positive());
    e.length = j.Number("length", e.length, content::AtLeast(0.0));
    return e;
}

std::optional<FlagDesign> ReadFlag(const Entry& j) {
    FlagDesign d;
    d.code = j.Text("code", "");
    if (d.code.empty()) {
        j.Problem("has no \"code\" naming its country; left out");
        return std::nullopt;
    }
    d.name = j.Text("name", d.code);
    d.layout = j.Choice<FlagDesign::Layout>("layout",
                                            {{"solid", FlagDesign::Layout::Solid},
                                             {"horizontal", FlagDesign::Layout::Horizontal},
                                             {"vertical", FlagDesign::Layout::Vertical}},
                                            FlagDesign::Layout::Solid);
    for (const Color& c : j.Colors("colors")) d.colors.push_back(ToRgba8(c));
    if (d.colors.empty()) {
        j.Fault("colors", "lists no colour", "drawn magenta");
        d.colors.push_back(ToRgba8(content::BadColor()));
    }
    if (j.Has("weights")) {
        d.weights = j.Numbers("weights", content::Positive());
        // Weights pair with colours by index. Three colours with two weights lose both weights,
        // and the painter then counts each stripe as 1, a third of the flag.
        if (d.weights.size() != d.colors.size()) {
            j.Fault("weights", "do not match the colours one for one", "stripes of equal size");
            d.weights.clear();
        }
    }
    d.aspect = j.Number("aspect", d.aspect, content::Between(0.25, 4.0));
    for (const Entry& e : j.List("emblems"))
        if (auto emblem = ReadEmblem(e)) d.emblems.push_back(*emblem);
    return d;
}

// A plain white flag, so a label always has something to show.
FlagDesign FallbackFlag() {
    FlagDesign d;
    d.code = "XX";
    d.name = "Unknown";
    d.colors = {{240, 240, 240, 255}};
    return d;
}

std::vector<FlagDesign> LoadFlags(const std::string& path) {
    content::Source file(path);
    const Entry root = file.Root();
    std::vector<FlagDesign> flags;
    if (root.Require({"flags"}))
        for (const Entry& entry : root.List("flags"))
            if (auto flag = ReadFlag(entry)) flags.push_back(std::move(*flag));
    if (flags.empty()) {
        content::Report(path, "", "has no usable flag; one plain flag stands in");
        flags.push_back(FallbackFlag());
    }
    return flags;
}

} // namespace

// out is written only on success, so a caller's default survives a false return.
bool ParseHexColor(const std::string& text, Rgba8& out) {
    const auto c = content::ParseColor(text);
    if (!c) return false;
    out = ToRgba8(*c);
    return true;
}

std::vector<FlagDesign> LoadFlagDesigns(const std::string& path) { return LoadFlags(path); }

std::string CountriesAssetPath() { return AssetFolder::File("countries.json"); }

Countries BuildCountries(const std::vector<FlagDesign>& designs, const FlagUploader& upload) {
    // The lambda borrows upload, which is enough because BuildCountriesLazily calls it only before
    // returning.
    return BuildCountriesLazily(designs, [&upload](const std::string& name, int width, int height, const FlagPainter& paint) {
        return upload(name, width, height, paint());
    });
}

// flags holds only sprites that were stored, so after a failed upload the later ones move up and a
// position in flags no longer equals the position in designs.
Countries BuildCountriesLazily(const std::vector<FlagDesign>& designs, const LazyFlagUploader& upload) {
    Countries countries;
    for (const auto& d : designs) {
        const float aspect = std::clamp(d.aspect, 1.0f / FLAGHEIGHT, 4.0f);  // a strange aspect still fits the atlas
        // With a height of 64 an aspect of 1.5 gives 96 pixels; the lower clamp of 1/64 gives 1,
        // so the width does not reach 0.
        const int width = static_cast<int>(std::lround(FLAGHEIGHT * aspect));
        // The painter copies the design because it may run long after designs is gone;
        // LoadCountries passes a temporary.
        const Sprite sprite = upload("flag_" + d.code, width, FLAGHEIGHT, [d, width] { return PaintFlag(d, width, FLAGHEIGHT); });
        if (sprite)
            countries.flags.push_back(sprite);
        else
            Log::Warn("flags: the picture of \"" + d.code + "\" could not be stored; flag left out");
    }
    if (countries.flags.empty()) Log::Warn("flags: no flag picture could be stored; labels show no flag");
    return countries;
}

} // namespace gf
