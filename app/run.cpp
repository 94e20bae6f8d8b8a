#include "app/options.h"

#include "content/game_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"

#include <cstdio>
#include <memory>

namespace gf {

namespace {

void SetUpDataFolder(const RunOptions& o) {
    if (!o.dataDir.empty()) DataFolder::Set(o.dataDir);
    if (DataFolder::Ensure()) Log::SetFile(DataFolder::File("gearfling.log"));
}

int RunHeadless(const RunOptions& o) {
    EngineConfig config;
    config.seed = o.seed;
    config.headless = true;
    Engine engine(config);
    InputScript script;
    const bool haveScript = !o.inputScript.empty() && script.Load(o.inputScript);
    if (!o.inputScript.empty() && !haveScript) return 2;
    BuildGameScene(engine);
    // The virtual clock advances by whole frames of the target frame rate.
    while (!engine.quitRequested) {
        const int fps = engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : 60;
        const double frame = 1.0 / fps;
        if (o.seconds > 0.0 && engine.time().timeDouble() >= o.seconds - frame * 0.5) break;
        if (o.seconds <= 0.0 && (!haveScript || script.finished())) break;
        if (haveScript) script.Feed(engine.time().realtimeDouble(), engine.pointer());
        engine.Frame(frame);
        // Time standing still (a tutorial panel) must not hang a timed run.
        if (o.seconds > 0.0 && engine.time().realtimeDouble() > o.seconds * 4 + 60) break;
    }
    char line[96];
    std::snprintf(line, sizeof line, "headless run ended at game time %.2f s", engine.time().timeDouble());
    Log::Info(line);
    return 0;
}

} // namespace

int RunGame(const RunOptions& o) {
    SetUpDataFolder(o);
    if (o.headless) return RunHeadless(o);
    Log::Error("this build has no window yet; run with --headless");
    return 1;
}

} // namespace gf
