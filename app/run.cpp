#include "app/options.h"

#include "app/autoplay.h"
#include "app/placed_save.h"
#include "app/headless_run.h"
#include "app/practice_run.h"

#include "content/game_scene.h"
#include "game/save_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/background_job.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_ahead.h"
#include "platform/render/screen_labels.h"
#include "platform/sdk/social_sdk.h"
#include "platform/storage/asset_folder.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/overlay.h"
#include "platform/window/game_loop.h"
#include "platform/window/gl_context.h"
#include "platform/window/window_host.h"

#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>

namespace gf {

namespace {

// A player at a window, who may never see standard error.
bool Interactive(const RunOptions& o) { return !o.headless && o.screenshot.empty(); }

// The data folder, its log and its lock. A second copy of the game on the same folder would
// overwrite the first one's progress with its own; it stops here instead, having written nothing
// but its log line, and the return value is then the exit code.
int SetUpDataFolder(const RunOptions& o) {
    if (!o.dataDir.empty()) DataFolder::Set(o.dataDir);
    if (!DataFolder::Ensure()) return -1;
    Log::SetFile(DataFolder::File("gearfling.log"));
    std::string why;
    switch (DataFolder::Lock(&why)) {
    case DataFolder::LockResult::Locked:
        DataFolder::RemoveStrayTemporaries();
        return -1;
    case DataFolder::LockResult::Busy: {
        const std::string message = "Gearfling is already running with the data folder " + DataFolder::Path() + " (" +
                                    why + "). Close it first, or give this copy another folder with --data-dir.";
        Log::Error(message);
        if (Interactive(o)) ShowErrorBox("Gearfling is already running", message);
        return kExitAlreadyRunning;
    }
    case DataFolder::LockResult::Failed:
        Log::Warn("data folder: " + why + "; another copy of the game would not be kept out");
        return -1;
    }
    return -1;
}

// --place: a new save at the chosen level replaces the one in the data folder.
bool PlaceSave(const RunOptions& o) {
    if (o.place.empty()) return true;
    std::string why;
    const auto save = PlacedSave(o.place, o.car, &why);
    if (!save) {
        Log::Error("--place: " + why);
        return false;
    }
    return SaveManager::SaveGameData(*save);
}

AutoplaySettings BotSettings(const RunOptions& o) {
    return {.matches = o.matches, .miss = o.miss, .noSteer = o.noSteer,
            .quitWhenDecided = o.quitWhenDecided, .seed = o.seed, .shop = o.shop};
}

// Installs a save brought from another device. Only a file that reads as a save record replaces the
// current one, which is kept beside it, so a wrong file never costs the player his progress.
void ImportSave(const std::string& file) {
    const auto bytes = AtomicFile::Read(file);
    if (!bytes) {
        Log::Error("import: cannot read " + file + "; the current progress stays");
        return;
    }
    std::string why;
    if (!SaveManager::Decode(*bytes, &why)) {
        Log::Error("import: " + file + " is not a save file (" + why + "); the current progress stays");
        return;
    }
    const std::string path = SaveManager::Path();
    if (const auto current = AtomicFile::Read(path); current && *current != *bytes &&
                                                    !AtomicFile::Write(path + ".before-import", *current)) {
        Log::Error("import: cannot keep the current save aside; it stays in place");
        return;
    }
    if (AtomicFile::Write(path, *bytes)) Log::Info("import: the save from " + file + " is installed");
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

// False (logged) when --practice names no sport.
bool StartPracticeOption(Engine& engine, const RunOptions& o, int* exitCode = nullptr) {
    if (o.practice.empty()) return true;
    const auto sport = ParseSport(o.practice);
    if (!sport) {
        Log::Error("practice: no sport called \"" + o.practice + "\"; use soccer, basketball, bowling, swimming_pool or golf");
        return false;
    }
    StartPractice(engine, *sport, stdout, exitCode);
    return true;
}

int RunHeadless(const RunOptions& o) {
    EngineConfig config;
    config.seed = o.seed;
    config.headless = true;
    config.neverDrawn = o.screenshot.empty();
    Engine engine(config);
    const bool screenshot = !o.screenshot.empty();
    engine.System<Overlay>().screenSize = {o.width, o.height};
    // Only a screenshot draws a headless run's name labels.
    engine.System<ScreenLabels>().placing = screenshot;
    InputScript script;
    const bool haveScript = !o.inputScript.empty() && script.Load(o.inputScript);
    if (!o.inputScript.empty() && !haveScript) return kExitBadInput;
    if (!o.events.empty() && !EventTrace::Start(engine, o.events)) return kExitBadInput;
    Audio& audio = engine.System<Audio>();
    audio.startMuted = o.mute;
    if (!o.audioOut.empty() && !audio.WriteWav(o.audioOut)) return kExitBadInput;
    BuildGameScene(engine);
    if (o.autoplay) StartAutoplay(engine, BotSettings(o));
    if (!StartPracticeOption(engine, o)) return 2;
    HeadlessRun run(engine, haveScript ? &script : nullptr);
    while (!engine.quitRequested) {
        const double frame = run.FrameSeconds();
        if (screenshot && engine.time().timeDouble() >= o.at - frame * 0.5) return HeadlessScreenshot(engine, o);
        if (o.seconds > 0.0 && engine.time().timeDouble() >= o.seconds - frame * 0.5) break;
        if (o.seconds <= 0.0 && !screenshot && !o.autoplay && run.scriptFinished() && !PracticeBusy(engine)) break;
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
    if (const int code = PracticeExitCode(engine)) return code;
    return AutoplayExitCode(engine);
}

// The pictures and the glyphs the first screen will want, worked out side by side on two threads,
// each on its own part of the engine.
void PrepareFirstScreen(Engine& engine) {
    Sprites& sprites = engine.System<Sprites>();
    SpritesAhead& ahead = engine.System<SpritesAhead>();
    const Scene& scene = engine.scene();
    BackgroundJob pictures([&] {
        std::vector<const SpriteInfo*> wanted = SceneSprites(scene);
        // The renderer's own: plain quads, particles and blob shadows.
        for (const char* name : {"white", "soft_circle", "shadow"})
            if (sprites.Has(name)) wanted.push_back(sprites.Get(name).info());
        ahead.Paint(sprites, wanted);
    });
    // The font files are read meanwhile; the picture job asks the engine for nothing.
    PrepareSceneGlyphs(scene, engine.System<Fonts>().atlas);
    pictures.Finish();
}

int RunWindow(const RunOptions& o) {
    EngineConfig config;
    config.seed = o.seed;
    config.headless = false;
    auto engine = std::make_unique<Engine>(config);
    WindowHost host;
    WindowConfig wc;
    wc.width = o.width;
    wc.height = o.height;
    wc.fullscreen = o.fullscreen;
    wc.screenshotPath = o.screenshot;
    wc.screenshotAt = o.at;
    wc.pauseWhenUnfocused = o.screenshot.empty();
    // The bot plays on the same clock as headless, so its matches come out as they do there.
    wc.virtualClock = o.autoplay;
    wc.fast = o.fast;
    wc.frameStats = o.frameStats;
    wc.maxFrames = o.frames;
    // The sound device before the scene: sounds are made only when there is one.
    Audio& audio = engine->System<Audio>();
    audio.startMuted = o.mute;
    audio.OpenDevice();
    if (!o.events.empty() && !EventTrace::Start(*engine, o.events)) return kExitBadInput;
    // The content is read, the scene built and the first screen's pictures and glyphs drawn while
    // the window and its GL context open (the window system and the driver take a while over that).
    // Nothing else touches the engine until the job is finished.
    bool opened = false;
    {
        BackgroundJob scene([e = engine.get()] {
            BuildGameScene(*e);
            PrepareFirstScreen(*e);
        });
        opened = host.Open(wc);
        scene.Finish();
    }
    if (!opened) return 1;
    // Minimised or out of focus: the social layer tells the game, which pauses itself; the sound pauses too.
    host.onGameVisibility = [e = engine.get()](bool shown) {
        Log::Info(shown ? "window: game shown" : "window: game hidden");
        e->System<Audio>().SetPaused(!shown);
        e->System<SocialSdk>().NotifyGameVisibility(shown);
    };
    if (o.autoplay) StartAutoplay(*engine, BotSettings(o));
    int practiceCode = 0;  // the window takes the engine with it, so the session reports here
    if (!StartPracticeOption(*engine, o, &practiceCode)) return 2;
    const int code = host.Run(std::move(engine));
    return practiceCode ? practiceCode : code;
}

} // namespace

int RunGame(const RunOptions& o) {
    if (const int code = SetUpDataFolder(o); code >= 0) return code;
    std::string why;
    if (!AssetFolder::Find(o.assetsDir, &why)) {
        Log::Error("Gearfling cannot start: " + why);
        if (Interactive(o)) ShowErrorBox("Gearfling cannot start", why);
        return kExitNoAssets;
    }
    Log::Info("assets from " + AssetFolder::Path());
    if (!o.importSave.empty()) ImportSave(o.importSave);
    if (!PlaceSave(o)) return kExitBadInput;
    if (o.headless) return RunHeadless(o);
    return RunWindow(o);
}

} // namespace gf
