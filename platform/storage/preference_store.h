#pragma once
// The engine's preference store: prefs.json in the data folder, opened on first use.
#include "platform/core/engine.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"

namespace gf {

class PreferenceStore : public EngineSystem {
public:
    explicit PreferenceStore(Engine&) : prefs_(DataFolder::File("prefs.json")) {}
    Preferences& prefs() { return prefs_; }

private:
    Preferences prefs_;
};

} // namespace gf
