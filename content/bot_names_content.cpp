#include "content/bot_names_content.h"

#include "platform/core/log.h"
#include "platform/storage/asset_folder.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace gf {

namespace {

using nlohmann::json;

// An empty result leaves the list to the built-in nicknames.
std::vector<std::string> ReadList(const json& doc, int k, const std::string& path) {
    const std::string key = "names" + std::to_string(k);
    std::vector<std::string> out;
    if (!doc.contains(key) || !doc[key].is_array()) {
        Log::Warn("nicknames: " + path + " has no list \"" + key + "\"; using built-in nicknames");
        return out;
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
    if (out.empty()) Log::Warn("nicknames: " + path + ": list \"" + key + "\" is empty; using built-in nicknames");
    return out;
}

} // namespace

BotNames LoadBotNames(const std::string& path) {
    std::ifstream in(path);
    const bool opened = static_cast<bool>(in);
    json doc;
    if (opened) doc = json::parse(in, nullptr, false);
    if (!opened || doc.is_discarded() || !doc.is_object()) {
        Log::Warn("nicknames: cannot read " + path + "; using built-in nicknames");
        return BotNames();
    }
    BotNames::Lists lists;
    for (int k = 0; k < BotNames::LISTCOUNT; ++k) lists[static_cast<size_t>(k)] = ReadList(doc, k, path);
    return BotNames(std::move(lists));
}

std::string BotNamesAssetPath() { return AssetFolder::File("bot_names.json"); }

} // namespace gf
