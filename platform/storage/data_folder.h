#pragma once
// The application's persistent data folder.
#include <functional>
#include <string>

namespace gf::DataFolder {

// $XDG_DATA_HOME/gearfling, else ~/.local/share/gearfling, unless Set() chose another.
const std::string& Path();
void Set(const std::string& folder);
// Creates the folder if needed; false (logged) when that fails.
bool Ensure();
std::string File(const std::string& name);

// Makes the latest writes durable where the platform keeps files in memory first (the browser host
// writes them back to IndexedDB); a no-op where each write already reached the disk. AtomicFile
// calls it after every write.
void Flush();
// The host's way of doing that; empty: nothing to do.
void SetFlush(std::function<void()> flush);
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
