#pragma once
// The application's persistent data folder.
#include <string>

namespace gf::DataFolder {

// $XDG_DATA_HOME/gearfling, else ~/.local/share/gearfling, unless Set() chose another.
const std::string& Path();
void Set(const std::string& folder);
// Creates the folder if needed; false (logged) when that fails.
bool Ensure();
std::string File(const std::string& name);

} // namespace gf::DataFolder
