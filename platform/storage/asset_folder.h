#pragma once
// The folder the game's content files (levels, cars, screens...) are read from.
//
// Found at start-up, first match wins: the folder given with --assets, then $GEARFLING_ASSETS, then
// next to the executable: <dir>/assets (a build tree) and <dir>/../share/gearfling/assets (an
// installed layout). Nothing is compiled in, so a build can be moved or installed anywhere.
#include <string>

namespace gf::AssetFolder {

// The folder in use; found next to the executable on first use when nobody chose one.
const std::string& Path();
std::string File(const std::string& name);
void Set(const std::string& folder);

// Looks in the places above (`given` first, when not empty) and uses the first that holds the
// game's content. False when none does, with `why` naming every place looked in.
bool Find(const std::string& given, std::string* why);

// Whether `folder` holds the game's content (the file every build needs).
bool Holds(const std::string& folder);
// The folder of the running executable, or empty when it cannot be told.
std::string ExecutableFolder();

} // namespace gf::AssetFolder
