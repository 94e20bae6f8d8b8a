#pragma once
// The opponents' nickname lists, read from assets/bot_names.json.
#include "opponents/bot_names.h"

#include <string>

namespace gf {

// A missing or damaged file, or a missing or empty list, logs a line and leaves the built-in
// nicknames for that list; entries that are no display nickname are skipped with a line.
BotNames LoadBotNames(const std::string& path);
std::string BotNamesAssetPath();

} // namespace gf
