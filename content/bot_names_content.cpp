/*
 * Reads the opponents' nickname lists from JSON into a BotNames, one list per index under the keys
 * names0, names1 and so on. Lists are filtered independently, so a bad one falls back to its
 * built-in nicknames without costing the others.
 */
#include "content/bot_names_content.h"

#include "content/content_reader.h"
#include "platform/storage/asset_folder.h"

namespace gf {

namespace {

// An empty result leaves the list to the built-in nicknames.
std::vector<std::string> ReadList(const content::Entry& doc, int k) {
    const std::string key = "names" + std::to_string(k);
    std::vector<std::string> out;
    if (!doc.Has(key.c_str())) {
        doc.Problem("has no list \"" + key + "\"; its built-in nicknames stand in");
        return out;
    }
    for (const std::string& name : doc.Texts(key.c_str())) {
        if (IsDisplayNickname(name))
            out.push_back(name);
        else
            doc.Fault(key.c_str(), "holds \"" + name + "\", which no label can show", "left out");
    }
    // Reached for an empty list and for one whose entries were all rejected; a missing key has
    // returned above, so it is not reported twice.
    if (out.empty()) doc.Fault(key.c_str(), "holds no usable nickname", "its built-in nicknames stand in");
    return out;
}

} // namespace

BotNames LoadBotNames(const std::string& path) {
    content::Source file(path);
    if (!file.ok()) return BotNames();
    const content::Entry doc = file.Root();
    BotNames::Lists lists;
    for (int k = 0; k < BotNames::LISTCOUNT; ++k) lists[static_cast<size_t>(k)] = ReadList(doc, k);
    return BotNames(std::move(lists));
}

std::string BotNamesAssetPath() { return AssetFolder::File("bot_names.json"); }

} // namespace gf
