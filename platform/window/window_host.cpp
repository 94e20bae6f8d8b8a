#include "platform/window/window_host.h"

#include "platform/core/background_job.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/ui/overlay.h"
#include "platform/window/game_loop.h"
#include "platform/window/gl_context.h"
#include "platform/window/picture_rate.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace gf {

struct WindowHost::Impl {
    WindowConfig config;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlVideo = false;
    bool fullscreen = false;
    bool visible = true;      // shown and focused
    bool minimized = false;
    bool focused = true;
    int swapInterval = -2;    // what was last asked of the driver
    std::unique_ptr<GameLoop> loop;

    ~Impl() {
        loop.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    glm::ivec2 DrawableSize() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }
    // Window points (mouse events) to drawable pixels.
    glm::vec2 ToPixels(float x, float y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const glm::ivec2 d = DrawableSize();
        return {x * static_cast<float>(d.x) / static_cast<float>(std::max(ww, 1)),
                y * static_cast<float>(d.y) / static_cast<float>(std::max(wh, 1))};
    }
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}
WindowHost::~WindowHost() = default;

bool WindowHost::Open(const WindowConfig& config) {
    Impl& im = *impl_;
    im.config = config;
    // A touch must not also arrive as a mouse click, nor a click as a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SkipVideoDriversThatCannotWork();
    // Making the first GL context loads the driver's libraries, the largest the game has: they load on
    // a helper thread while SDL's video starts.
    BackgroundJob driverAhead(LoadGlDriverAhead);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("window: SDL cannot start video: ") + SDL_GetError() + "; the game cannot open its window");
        return false;
    }
    im.sdlVideo = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = std::max(config.width, 64), h = std::max(config.height, 64);
    // Smooth edges where a graphics chip offers them; plain on a software renderer, where
    // multisampling would nearly double the cost of a frame. The plain window comes first and tells
    // which renderer this is, so a software one (the common case without a graphics chip) opens
    // one window, not two.
    const auto open = [&](int samples, Uint32 extraFlags, SDL_Window*& window, SDL_GLContext& context) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags | extraFlags);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (window && !context) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        return context != nullptr;
    };
    // Hidden until it is known to be the one kept: no window flashes up and goes again.
    if (open(0, SDL_WINDOW_HIDDEN, im.window, im.context)) {
        SDL_GL_MakeCurrent(im.window, im.context);
        const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string name = r ? r : "";
        const bool software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
        SDL_Window* smooth = nullptr;
        SDL_GLContext smoothContext = nullptr;
        if (!software && open(4, 0, smooth, smoothContext)) {
            SDL_GL_DeleteContext(im.context);
            SDL_DestroyWindow(im.window);
            im.window = smooth;
            im.context = smoothContext;
        } else if (!config.hidden) {
            SDL_ShowWindow(im.window);
        }
    }
    if (!im.window || !im.context) {
        Log::Error(std::string("window: no OpenGL 3.3 core context: ") + SDL_GetError() + "; the game cannot open its window");
        return false;
    }
    driverAhead.Finish();
    SDL_GL_MakeCurrent(im.window, im.context);
    PinGlDriver();
    if (GlVersion() < 33) {
        Log::Error("window: the OpenGL context is older than 3.3; the game cannot open its window");
        return false;
    }
    im.fullscreen = config.fullscreen;
    // Text input stays off until the name field takes focus (a phone keyboard shows only then).
    SDL_StopTextInput();
    Log::Info(std::string("window: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

bool WindowHost::fullscreen() const { return impl_->fullscreen; }

void WindowHost::SetFullscreen(bool on) {
    if (!impl_->window) return;
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) impl_->fullscreen = on;
}

int WindowHost::Run(std::unique_ptr<Engine> owned) {
    Impl& im = *impl_;
    if (!im.window || !owned) return 1;
    Engine& engine = *owned;
    // The renderer lets go of the engine before the engine goes.
    struct Release {
        Impl& im;
        ~Release() { im.loop.reset(); }
    } release{im};
    im.loop = std::make_unique<GameLoop>(engine, GameLoop::Options{im.config.virtualClock, im.config.frameStats});
    if (!im.loop->Init()) return 1;
    GameLoop& loop = *im.loop;
    loop.bindWindow = [&im] {
        SDL_GL_MakeCurrent(im.window, im.context);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    Overlay& overlay = engine.System<Overlay>();
    PointerFeed feed(engine.pointer());
    using Clock = std::chrono::steady_clock;
    const auto epoch = Clock::now();
    const auto now = [&] { return std::chrono::duration<double>(Clock::now() - epoch).count(); };
    bool quit = false;
    PictureRate pictures;
    pictures.always = im.config.virtualClock || im.config.frameStats || !im.config.screenshotPath.empty() ||
                      im.config.maxFrames > 0;
    pictures.settles = true;

    auto setVisible = [&](bool on) {
        if (on == im.visible) return;
        im.visible = on;
        // A screenshot is taken at a game time: a game paused by another window taking the focus would
        // never get there.
        if (onGameVisibility && im.config.screenshotPath.empty()) onGameVisibility(on);
    };
    const bool followFocus = im.config.pauseWhenUnfocused;
    auto updateVisibility = [&] { setVisible((im.focused || !followFocus) && !im.minimized); };

    // What the player does, and a window that must be painted again, bring every frame back.
    auto wakes = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        case SDL_TEXTINPUT:
        case SDL_KEYDOWN: return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST: return true;
            default: return false;
            }
        default: return false;
        }
    };
    auto handle = [&](const SDL_Event& e) {
        if (wakes(e)) pictures.Wake(now());
        switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
            // Only this window's news: a window tried and dropped at start-up still reports.
            if (e.window.windowID != SDL_GetWindowID(im.window)) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: quit = true; break;
            case SDL_WINDOWEVENT_MINIMIZED: im.minimized = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN: im.minimized = false; break;
            case SDL_WINDOWEVENT_HIDDEN: im.minimized = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: im.focused = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: im.focused = true; break;
            default: break;
            }
            updateVisibility();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                feed.MouseDown(im.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                               e.button.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                feed.MouseUp(im.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                             e.button.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_MOUSEMOTION:
            feed.MouseMove(im.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                           e.motion.which == SDL_TOUCH_MOUSEID);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window.
            const glm::ivec2 d = im.DrawableSize();
            const glm::vec2 p(e.tfinger.x * static_cast<float>(d.x), e.tfinger.y * static_cast<float>(d.y));
            const auto id = static_cast<int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) feed.FingerDown(id, p);
            else if (e.type == SDL_FINGERUP) feed.FingerUp(id, p);
            else feed.FingerMove(id, p);
            break;
        }
        case SDL_TEXTINPUT: overlay.TextInput(e.text.text); break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F11 && !e.key.repeat) {
                SetFullscreen(!im.fullscreen);
                break;
            }
            if (k == SDLK_ESCAPE) {
                if (!e.key.repeat && !overlay.KeyDown(Overlay::Key::Escape)) quit = true;
                break;
            }
            switch (k) {
            case SDLK_BACKSPACE: overlay.KeyDown(Overlay::Key::Backspace); break;
            case SDLK_DELETE: overlay.KeyDown(Overlay::Key::Delete); break;
            case SDLK_LEFT: overlay.KeyDown(Overlay::Key::Left); break;
            case SDLK_RIGHT: overlay.KeyDown(Overlay::Key::Right); break;
            case SDLK_HOME: overlay.KeyDown(Overlay::Key::Home); break;
            case SDLK_END: overlay.KeyDown(Overlay::Key::End); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: overlay.KeyDown(Overlay::Key::Enter); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    };

    const bool fast = im.config.fast && im.config.virtualClock && im.config.screenshotPath.empty();
    int framesShown = 0;
    while (!quit && !engine.quitRequested) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit) break;
        if (!im.visible && im.config.screenshotPath.empty()) {
            // Hidden: draw nothing and sleep until the window system has news.
            if (SDL_WaitEvent(&e)) handle(e);
            loop.Resume(now());
            continue;
        }
        // vSyncCount: 0 off, n: one frame every n screen refreshes (1 where the driver offers no more).
        const int interval = fast || im.config.frameStats ? 0 : std::clamp(engine.time().vSyncCount, 0, 4);
        if (interval != im.swapInterval) {
            if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) SDL_GL_SetSwapInterval(1);
            im.swapInterval = interval;
        }
        const glm::ivec2 size = im.DrawableSize();
        const double frameAt = now();
        const bool draw = fast || pictures.Draw(frameAt, engine.time().targetFrameRate);
        engine.time().ambience = pictures.Ambience(frameAt, engine.time().targetFrameRate);
        if (fast) loop.FastFrames(now(), size, 1.0 / 30.0);
        else loop.Frame(now(), size, draw);

        // The platform keyboard follows the name field's focus.
        const bool wantText = overlay.wantsTextInput();
        // The caret blinks on real time: an open name field never lets the screen rest.
        if (wantText) pictures.Hold(now());
        if (wantText != (SDL_IsTextInputActive() == SDL_TRUE)) {
            if (wantText) SDL_StartTextInput(); else SDL_StopTextInput();
        }

        if (!im.config.screenshotPath.empty() && engine.time().timeDouble() >= im.config.screenshotAt - 1e-9) {
            const auto px = loop.renderer().ReadPixels(size.x, size.y);
            return WritePng(im.config.screenshotPath, size.x, size.y, px) ? 0 : 1;
        }
        if (draw) {
            SDL_GL_SwapWindow(im.window);
            ++framesShown;
        }
        if (framesShown == 1 && im.config.frameStats) {
            // When the player first saw the game, for start-up measurements (bench/first_frame.sh).
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
            std::printf("{\"first_frame_unix_ms\": %.3f}\n", ms);
            std::fflush(stdout);
        }
        if (framesShown == 1 && draw) {
            // The start-up threads are gone; what the allocator still keeps for them goes back.
            ReleaseUnusedMemory();
        }
        if (im.config.maxFrames > 0 && framesShown >= im.config.maxFrames) break;

        // Pace to the target frame rate; vsync paces on its own when it is on. The wait is spent asleep
        // on the window system, taking input as it comes; the engine sees it at its next frame, as it
        // would have.
        if (!fast) {
            for (double wait = loop.SecondsUntilDue(now()); wait > 0.0 && !quit; wait = loop.SecondsUntilDue(now())) {
                if (wait < 0.001) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                    break;
                }
                if (SDL_WaitEventTimeout(&e, static_cast<int>(wait * 1000.0))) handle(e);
            }
        }
    }
    if (im.config.frameStats) std::printf("%s\n", loop.FrameStatsJson().c_str());
    return 0;
}

void ShowErrorBox(const std::string& title, const std::string& text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
        Log::Info(std::string("no message box: ") + SDL_GetError());
}

}  // namespace gf
