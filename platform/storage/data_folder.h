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

// One running copy of the game per data folder: an advisory lock on a file in it, held until the
// process ends, however it ends.
enum class LockResult {
    Locked,  // this process holds the folder
    Busy,    // another process does; `why` names it
    Failed,  // the lock file cannot be made (a read-only folder, say); `why` says why
};
LockResult Lock(std::string* why = nullptr);
// Removes the temporary files that writes cut short left in the folder. Only for the lock's holder.
void RemoveStrayTemporaries();

} // namespace gf::DataFolder
