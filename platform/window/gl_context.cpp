/*
 * Makes an OpenGL 3.3 context that draws into its own framebuffer instead of a visible window, and
 * controls when the driver libraries are loaded and kept. Create tries a hidden SDL window first,
 * releases what that left behind if it fails, then tries EGL, gathering both failures into one
 * reason. The version check, the pinning and the framebuffer follow, since they depend on a
 * current context. All handles sit in Impl, whose destructor copes with a half-made state, so
 * Create can return early at any step.
 */
#include "platform/window/gl_context.h"

#include "platform/core/log.h"
#include "platform/render/framebuffer.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

namespace gf {

void PinGlDriver() {
    // RTLD_NOLOAD loads nothing new: it only finds a library already in memory, and RTLD_NODELETE
    // then marks it to stay. The callback returns 0 throughout because any other value would end
    // the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            // Only the file name is matched, so a folder with a similar name does not count.
            const char* base = std::strrchr(name, '/');
            base = base ? base + 1 : name;
            const bool driver = std::strstr(base, "_dri.so") || std::strstr(base, "libgallium") ||
                                std::strstr(base, "libGLX_mesa") || std::strstr(base, "libEGL_mesa") ||
                                std::strstr(base, "libglapi") || std::strstr(base, "libLLVM");
            if (driver) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

namespace {
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
} // namespace

void LoadGlDriverAhead() {
    // NVIDIA's own driver brings its own GL: nothing of Mesa's would be used.
    if (access("/proc/driver/nvidia/version", F_OK) == 0) return;
    // Mesa's drivers sit in a dri/ folder beside the system's libraries (where SDL was found), unless
    // LIBGL_DRIVERS_PATH says otherwise. Its hardware drivers and the software one are a single
    // library, so the software one's name finds it whichever of them the window gets.
    std::string dirs;
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
        dirs = path;
    } else {
        // The address of SDL_Init reveals which loaded file holds it: /usr/lib/libSDL2.so leads to
        // /usr/lib/dri. A name without a slash gives no folder, so the search stops.
        Dl_info sdl{};
        if (!dladdr(reinterpret_cast<void*>(&SDL_Init), &sdl) || !sdl.dli_fname) return;
        const std::string lib = sdl.dli_fname;
        const size_t slash = lib.rfind('/');
        if (slash == std::string::npos) return;
        dirs = lib.substr(0, slash) + "/dri";
    }
    const char* override = std::getenv("MESA_LOADER_DRIVER_OVERRIDE");
    const std::string name = std::string(override && *override ? override : "swrast") + "_dri.so";
    // Walks a colon-separated list. For "/a::/b" it tries /a, skips the empty entry, then tries
    // /b; the last entry ends at the string's size, which pushes `start` past it and ends the
    // loop. The first readable file settles the search.
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string file = dirs.substr(start, end - start) + "/" + name;
        // The flags Mesa's own loader uses, so that its load finds this one; kept, as PinGlDriver does.
        if (end > start && access(file.c_str(), R_OK) == 0) {
            dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
            return;
        }
        start = end + 1;
    }
}

bool HaveDisplay() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

void SkipVideoDriversThatCannotWork() {
    // A driver already chosen by the environment or a hint is left alone. Otherwise SDL tries X11
    // before KMSDRM.
    if (EnvSet("SDL_VIDEODRIVER") || EnvSet("WAYLAND_DISPLAY") || SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
}

// Holds either the SDL window and context or the EGL display and context, plus the framebuffer
// made in whichever one worked. Null or EGL_NO_ values mark what was never made, and cleanup
// relies on them.
struct OffscreenGl::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    bool sdlVideo = false;
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    Framebuffer fb;

    void MakeCurrent() {
        if (sdlContext) SDL_GL_MakeCurrent(window, sdlContext);
        else if (eglContext != EGL_NO_CONTEXT) eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext);
    }

    bool TrySdl(std::string& why) {
        // With no display at all, Mesa's surfaceless EGL below needs no window.
        if (!HaveDisplay()) {
            why = "no display for a hidden window";
            return false;
        }
        SkipVideoDriversThatCannotWork();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("SDL video: ") + SDL_GetError();
            return false;
        }
        // Set as soon as the subsystem starts, so that ReleaseSdl balances it even when the window
        // or context fails later.
        sdlVideo = true;
        // SDL reads these when it creates the window and context, so they must come first.
        // Multisampling is off here because the samples belong to the framebuffer.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        // The window's size does not limit the picture, which is drawn into the framebuffer.
        window = SDL_CreateWindow("gearfling offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            why = std::string("SDL window: ") + SDL_GetError();
            return false;
        }
        sdlContext = SDL_GL_CreateContext(window);
        if (!sdlContext) {
            why = std::string("SDL GL context: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    // Appends to the reason TrySdl left, so a caller sees why both ways failed.
    bool TryEgl(std::string& why) {
        // Mesa's surfaceless platform needs no display at all.
        if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            eglDisplay = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (eglDisplay == EGL_NO_DISPLAY) eglDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, nullptr, nullptr)) {
            why += "; EGL: no display";
            // Cleared so the destructor does not terminate a display that was never initialised.
            eglDisplay = EGL_NO_DISPLAY;
            return false;
        }
        // EGL assumes OpenGL ES until told otherwise, so this has to precede the context's
        // creation.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            why += "; EGL: no desktop OpenGL";
            return false;
        }
        const EGLint cfgAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint n = 0;
        eglChooseConfig(eglDisplay, cfgAttrs, &cfg, 1, &n);
        const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // `n` stays 0 when no config matches, and the context is then requested without one.
        eglContext = eglCreateContext(eglDisplay, n > 0 ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttrs);
        // A context that was created but cannot be made current stays in eglContext for the
        // destructor to destroy.
        if (eglContext == EGL_NO_CONTEXT ||
            !eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
            why += "; EGL: no surfaceless OpenGL 3.3 context";
            return false;
        }
        return true;
    }

    // Goes in reverse order of creation: context, window, subsystem. Resetting the fields makes a
    // second call harmless, which matters because the destructor calls this again after Create has
    // fallen back to EGL.
    void ReleaseSdl() {
        if (sdlContext) SDL_GL_DeleteContext(sdlContext);
        if (window) SDL_DestroyWindow(window);
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdlContext = nullptr;
        window = nullptr;
        sdlVideo = false;
    }

    ~Impl() {
        // The framebuffer belongs to this context, so the context must be current while it is
        // released, and must still exist.
        if (fb.fbo) {
            MakeCurrent();
            ReleaseFramebuffer(fb);
        }
        ReleaseSdl();
        if (eglContext != EGL_NO_CONTEXT) {
            // Unbound first, because EGL puts off destroying a context that is still current.
            eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(eglDisplay, eglContext);
        }
        if (eglDisplay != EGL_NO_DISPLAY) eglTerminate(eglDisplay);
    }
};

std::unique_ptr<OffscreenGl> OffscreenGl::Create(int width, int height, std::string* why, int samples) {
    std::string reason;
    // Each side must be 1 to 8192 pixels; checked before any window or context is made.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        if (why) *why = "bad offscreen size";
        return nullptr;
    }
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->impl_ = std::make_unique<Impl>();
    Impl& im = *gl->impl_;
    if (!im.TrySdl(reason)) {
        im.ReleaseSdl();
        if (!im.TryEgl(reason)) {
            if (why) *why = reason;
            return nullptr;
        }
    }
    // epoxy reports ten times the major version plus the minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) {
        if (why) *why = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    PinGlDriver();
    gl->width_ = width;
    gl->height_ = height;
    if (!MakeFramebuffer(width, height, samples, im.fb)) {
        if (why) *why = "the offscreen framebuffer is incomplete";
        return nullptr;
    }
    return gl;
}

OffscreenGl::~OffscreenGl() = default;

void OffscreenGl::Bind() {
    impl_->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fb.fbo);
    // The viewport is state of the context, not of the framebuffer, so binding alone would leave
    // an earlier size in force.
    glViewport(0, 0, width_, height_);
}

std::string OffscreenGl::version() const {
    // Leaves this context current afterwards. glGetString needs one and may return null, which
    // shows as "?".
    impl_->MakeCurrent();
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(v ? v : "?") + " (" + (r ? r : "?") + ")";
}

}  // namespace gf
