#pragma once
// The engine's preference store: prefs.json in the data folder, opened on first use. The changes of
// one frame reach the file in one write at its end, in order with the frame's other files.
#include "platform/core/engine.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/frame_writes.h"
#include "platform/storage/preferences.h"

namespace gf {

class PreferenceStore : public EngineSystem {
public:
    explicit PreferenceStore(Engine& engine) : prefs_(DataFolder::File("prefs.json")) {
        prefs_.SetWriter([&writes = engine.System<FrameWrites>()](const std::string& path, std::vector<uint8_t> bytes) {
            return writes.Write(path, std::move(bytes));
        });
    }
    Preferences& prefs() { return prefs_; }

private:
    Preferences prefs_;
};

} // namespace gf
