#include "content/countries_content.h"

#include "content/flag_painter.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Rgba8 ColorField(const json& j, const char* key) {
    Rgba8 c;
    if (!j.contains(key) || !j[key].is_string() || !ParseHexColor(j[key].get<std::string>(), c))
        throw std::runtime_error(std::string("bad colour in \"") + key + "\"");
    return c;
}

float NumberField(const json& j, const char* key, float fallback) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return j[key].get<float>();
}

FlagEmblem ParseEmblem(const json& j) {
    if (!j.is_object()) throw std::runtime_error("an emblem is not an object");
    FlagEmblem e;
    const std::string shape = j.value("shape", "");
    if (shape == "circle") e.shape = FlagEmblem::Shape::Circle;
    else if (shape == "cross") e.shape = FlagEmblem::Shape::Cross;
    else if (shape == "nordic-cross") e.shape = FlagEmblem::Shape::NordicCross;
    else if (shape == "star") e.shape = FlagEmblem::Shape::Star;
    else throw std::runtime_error("unknown emblem shape \"" + shape + "\"");
    e.color = ColorField(j, "color");
    e.x = NumberField(j, "x", e.x);
    e.y = NumberField(j, "y", e.y);
    e.size = NumberField(j, "size", e.size);
    e.length = NumberField(j, "length", e.length);
    if (e.size <= 0.0f) throw std::runtime_error("emblem size must be positive");
    return e;
}

FlagDesign ParseFlag(const json& j) {
    if (!j.is_object()) throw std::runtime_error("not an object");
    FlagDesign d;
    if (!j.contains("code") || !j["code"].is_string() || j["code"].get<std::string>().empty())
        throw std::runtime_error("no code");
    d.code = j["code"].get<std::string>();
    d.name = j.value("name", d.code);
    const std::string layout = j.value("layout", "solid");
    if (layout == "solid") d.layout = FlagDesign::Layout::Solid;
    else if (layout == "horizontal") d.layout = FlagDesign::Layout::Horizontal;
    else if (layout == "vertical") d.layout = FlagDesign::Layout::Vertical;
    else throw std::runtime_error("unknown layout \"" + layout + "\"");
    if (!j.contains("colors") || !j["colors"].is_array() || j["colors"].empty())
        throw std::runtime_error("no colours");
    for (const auto& c : j["colors"]) {
        Rgba8 rgba;
        if (!c.is_string() || !ParseHexColor(c.get<std::string>(), rgba)) throw std::runtime_error("bad colour");
        d.colors.push_back(rgba);
    }
    if (j.contains("weights")) {
        if (!j["weights"].is_array() || j["weights"].size() != d.colors.size())
            throw std::runtime_error("weights must match the colours");
        for (const auto& w : j["weights"]) {
            if (!w.is_number() || w.get<float>() <= 0.0f) throw std::runtime_error("weights must be positive");
            d.weights.push_back(w.get<float>());
        }
    }
    d.aspect = NumberField(j, "aspect", d.aspect);
    if (d.aspect <= 0.0f) throw std::runtime_error("aspect must be positive");
    if (j.contains("emblems")) {
        if (!j["emblems"].is_array()) throw std::runtime_error("emblems must be a list");
        for (const auto& e : j["emblems"]) d.emblems.push_back(ParseEmblem(e));
    }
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
    std::ifstream in(path);
    if (!in) {
        Log::Warn("flags: cannot open " + path + "; using one plain flag");
        return {FallbackFlag()};
    }
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("flags") || !doc["flags"].is_array()) {
        Log::Warn("flags: " + path + " is not a flag list; using one plain flag");
        return {FallbackFlag()};
    }
    std::vector<FlagDesign> flags;
    int index = 0;
    for (const auto& entry : doc["flags"]) {
        try {
            flags.push_back(ParseFlag(entry));
        } catch (const std::exception& e) {
            Log::Warn("flags: " + path + ": skipped entry " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
    if (flags.empty()) {
        Log::Warn("flags: " + path + " has no usable flag; using one plain flag");
        flags.push_back(FallbackFlag());
    }
    return flags;
}

} // namespace

bool ParseHexColor(const std::string& text, Rgba8& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    Rgba8 c{0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = c;
    return true;
}

std::vector<FlagDesign> LoadFlagDesigns(const std::string& path) { return LoadFlags(path); }

std::string CountriesAssetPath() { return std::string(GF_ASSET_DIR) + "/countries.json"; }

Countries BuildCountries(const std::vector<FlagDesign>& designs, const FlagUploader& upload) {
    Countries countries;
    for (const auto& d : designs) {
        const float aspect = std::clamp(d.aspect, 1.0f / FLAGHEIGHT, 4.0f);  // a strange aspect still fits the atlas
        const int width = static_cast<int>(std::lround(FLAGHEIGHT * aspect));
        const Sprite sprite = upload("flag_" + d.code, width, FLAGHEIGHT, PaintFlag(d, width, FLAGHEIGHT));
        if (sprite)
            countries.flags.push_back(sprite);
        else
            Log::Warn("flags: the picture of \"" + d.code + "\" could not be stored; flag left out");
    }
    if (countries.flags.empty()) Log::Warn("flags: no flag picture could be stored; labels show no flag");
    return countries;
}

} // namespace gf
