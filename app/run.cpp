#include "app/options.h"

#include "app/autoplay.h"
#include "app/headless_run.h"

#include "content/game_scene.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/sdk/social_sdk.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/overlay.h"
#include "platform/window/gl_context.h"
#include "platform/window/window_host.h"

#include <cstdio>
#include <algorithm>
#include <memory>

namespace gf {

namespace {

void SetUpDataFolder(const RunOptions& o) {
    if (!o.dataDir.empty()) DataFolder::Set(o.dataDir);
    if (DataFolder::Ensure()) Log::SetFile(DataFolder::File("gearfling.log"));
}

// Renders the current frame offscreen and writes it; the exit code of the run.
int HeadlessScreenshot(Engine& engine, const RunOptions& o) {
    std::string why;
    auto gl = OffscreenGl::Create(o.width, o.height, &why);
    if (!gl) {
        Log::Error("screenshot: no OpenGL here (" + why + "); no screenshot taken");
        return 1;
    }
    gl->Bind();
    Renderer renderer(engine);
    if (!renderer.Init()) return 1;
    renderer.Render(o.width, o.height);
    return WritePng(o.screenshot, o.width, o.height, renderer.ReadPixels(o.width, o.height)) ? 0 : 1;
}

int RunHeadless(const RunOptions& o) {
    EngineConfig config;
    config.seed = o.seed;
    config.headless = true;
    Engine engine(config);
    const bool screenshot = !o.screenshot.empty();
    engine.System<Overlay>().screenSize = {o.width, o.height};
    InputScript script;
    const bool haveScript = !o.inputScript.empty() && script.Load(o.inputScript);
    if (!o.inputScript.empty() && !haveScript) return 2;
    Audio& audio = engine.System<Audio>();
    audio.startMuted = o.mute;
    if (!o.audioOut.empty() && !audio.WriteWav(o.audioOut)) return 2;
    BuildGameScene(engine);
    if (o.autoplay) StartAutoplay(engine, {o.matches, o.miss, o.seed});
    HeadlessRun run(engine, haveScript ? &script : nullptr);
    while (!engine.quitRequested) {
        const double frame = run.FrameSeconds();
        if (screenshot && engine.time().timeDouble() >= o.at - frame * 0.5) return HeadlessScreenshot(engine, o);
        if (o.seconds > 0.0 && engine.time().timeDouble() >= o.seconds - frame * 0.5) break;
        if (o.seconds <= 0.0 && !screenshot && !o.autoplay && run.scriptFinished()) break;
        run.Frame();
        // Time standing still (a tutorial panel) must not hang a timed run.
        const double until = std::max(o.seconds, screenshot ? o.at : 0.0);
        if (until > 0.0 && engine.time().realtimeDouble() > until * 4 + 60) break;
    }
    char line[96];
    std::snprintf(line, sizeof line, "headless run ended at game time %.2f s", engine.time().timeDouble());
    Log::Info(line);
    if (screenshot) {
        Log::Error("screenshot: the run ended before game time " + std::to_string(o.at) + " s; no screenshot taken");
        return 1;
    }
    return AutoplayExitCode(engine);
}

int RunWindow(const RunOptions& o) {
    EngineConfig config;
    config.seed = o.seed;
    config.headless = false;
    Engine engine(config);
    WindowHost host;
    WindowConfig wc;
    wc.width = o.width;
    wc.height = o.height;
    wc.fullscreen = o.fullscreen;
    wc.screenshotPath = o.screenshot;
    wc.screenshotAt = o.at;
    if (!host.Open(wc)) return 1;
    Audio& audio = engine.System<Audio>();
    audio.startMuted = o.mute;
    audio.OpenDevice();
    // Minimised or out of focus: the social layer tells the game, which pauses itself; the sound pauses too.
    host.onGameVisibility = [&engine](bool shown) {
        Log::Info(shown ? "window: game shown" : "window: game hidden");
        engine.System<Audio>().SetPaused(!shown);
        engine.System<SocialSdk>().NotifyGameVisibility(shown);
    };
    BuildGameScene(engine);
    if (o.autoplay) StartAutoplay(engine, {o.matches, o.miss, o.seed});
    return host.Run(engine);
}

} // namespace

int RunGame(const RunOptions& o) {
    SetUpDataFolder(o);
    if (o.headless) return RunHeadless(o);
    return RunWindow(o);
}

} // namespace gf
