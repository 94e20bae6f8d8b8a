#include "opponents/bot_names.h"

#include "platform/core/log.h"
#include "platform/core/random.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace gf {

namespace {

using nlohmann::json;

constexpr std::string_view RIGHTQUOTE = "\xE2\x80\x99";  // ’

// Used only when the file lets a list down.
const std::array<std::vector<std::string>, BotNames::LISTCOUNT> FALLBACK = {{
    {"3D Waffle", "Hightower", "57 Pixels", "Pepper Legs", "Bearded Angler"},
    {"Mammoth 2", "Blinker", "Slug-em-dog", "RawSkills", "VileHero"},
    {"D-Hog-Day", "Pinball Esq", "CommandX", "Third Moon", "Rando Tank"},
    {"360", "Sleepwalker", "Mother Hen", "Hairpin", "Clover Dragon"},
    {"Uluru Walker", "Bad Beret", "Clover Rabbit", "Mantis Queen", "White Dragon"},
    {"HedgeH0g2", "ButterQuest", "Willow Dragon", "Reed Lady", "Street Squirrel"},
    {"Chardonnay", "Candy Cane", "Banana Bread", "Biscuit", "Pecan"},
}};

std::string ListKey(int k) { return "names" + std::to_string(k); }

std::vector<std::string> ReadList(const json& doc, int k, const std::string& path) {
    const std::string key = ListKey(k);
    std::vector<std::string> out;
    if (!doc.contains(key) || !doc[key].is_array()) {
        Log::Warn("nicknames: " + path + " has no list \"" + key + "\"; using built-in nicknames");
        return FALLBACK[static_cast<size_t>(k)];
    }
    int skipped = 0;
    for (const auto& entry : doc[key]) {
        if (entry.is_string() && IsDisplayNickname(entry.get<std::string>()))
            out.push_back(entry.get<std::string>());
        else
            ++skipped;
    }
    if (skipped > 0)
        Log::Warn("nicknames: " + path + ": skipped " + std::to_string(skipped) + " unusable entries of \"" +
                  key + "\"");
    if (out.empty()) {
        Log::Warn("nicknames: " + path + ": list \"" + key + "\" is empty; using built-in nicknames");
        return FALLBACK[static_cast<size_t>(k)];
    }
    return out;
}

} // namespace

bool IsDisplayNickname(std::string_view name) {
    int chars = 0;
    for (size_t i = 0; i < name.size(); ++chars) {
        if (name.substr(i, RIGHTQUOTE.size()) == RIGHTQUOTE) {
            i += RIGHTQUOTE.size();
            continue;
        }
        const char c = name[i++];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view(" -.,'!/@").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    // A name of nothing but spaces and marks would show as blank.
    if (name.find_first_not_of(" -.,'!/@") == std::string_view::npos) return false;
    return chars >= 3 && chars <= 22;
}

BotNames::BotNames(const std::string& path) {
    std::ifstream in(path);
    const bool opened = static_cast<bool>(in);
    json doc;
    if (opened) doc = json::parse(in, nullptr, false);
    if (!opened || doc.is_discarded() || !doc.is_object()) {
        Log::Warn("nicknames: cannot read " + path + "; using built-in nicknames");
        names_ = FALLBACK;
        return;
    }
    for (int k = 0; k < LISTCOUNT; ++k) names_[static_cast<size_t>(k)] = ReadList(doc, k, path);
}

BotNames::BotNames() : BotNames(DefaultPath()) {}

std::string BotNames::DefaultPath() { return std::string(GF_ASSET_DIR) + "/bot_names.json"; }

std::string BotNames::ReturnRandomName(Random& random) const {
    const auto& list = names_[static_cast<size_t>(random.Range(0, LISTCOUNT))];
    return list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
}

} // namespace gf
