// Built for the browser only: offscreen pictures as framebuffers inside the page's WebGL 2 context
// (a page cannot make a second context for the same canvas, and needs none).
#ifdef __EMSCRIPTEN__
#include "platform/render/framebuffer.h"
#include "platform/render/gl.h"
#include "platform/web/web_context.h"
#include "platform/window/gl_context.h"

namespace gf {

namespace web {
namespace {
// One slot shared by the getter and the setter; as a function's static it is ready at the first
// call, whatever the start-up order.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE& Page() {
    static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    return context;
}
}  // namespace
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE PageContext() { return Page(); }
void SetPageContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) { Page() = context; }
}  // namespace web

struct OffscreenGl::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    Framebuffer fb;

    // GL deletes act on the current context, so the page's context is made current first; if that
    // fails, nothing is released. The context itself is left alone, since the page owns it.
    ~Impl() {
        if (!fb.fbo || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return;
        ReleaseFramebuffer(fb);
    }
};

std::unique_ptr<OffscreenGl> OffscreenGl::Create(int width, int height, std::string* why, int samples) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        if (why) *why = "bad offscreen size";
        return nullptr;
    }
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE page = web::PageContext();
    // The host must have called SetPageContext before this, or creation fails with a reason.
    if (!page || emscripten_webgl_make_context_current(page) != EMSCRIPTEN_RESULT_SUCCESS) {
        if (why) *why = "the page has no WebGL 2 context yet";
        return nullptr;
    }
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->impl_ = std::make_unique<Impl>();
    Impl& im = *gl->impl_;
    im.context = page;
    gl->width_ = width;
    gl->height_ = height;
    // The page draws in this same context, so its framebuffer binding is put back whether or not
    // the new one is complete. On failure, dropping `gl` runs Impl's destructor, which releases a
    // framebuffer already made.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const bool complete = MakeFramebuffer(width, height, samples, im.fb);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        if (why) *why = "the offscreen framebuffer is incomplete";
        return nullptr;
    }
    return gl;
}

// Defined here, where Impl is a complete type that unique_ptr can delete.
OffscreenGl::~OffscreenGl() = default;

// Binding and viewport belong to the shared context and stay set after this call; whoever draws to
// the page next must set its own.
void OffscreenGl::Bind() {
    emscripten_webgl_make_context_current(impl_->context);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->fb.fbo);
    glViewport(0, 0, width_, height_);
}

std::string OffscreenGl::version() const {
    emscripten_webgl_make_context_current(impl_->context);
    // glGetString can return null, for instance on a lost context, and a std::string must not be
    // built from null.
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(v ? v : "?") + " (" + (r ? r : "?") + ")";
}

// Empty in the browser, which supplies GL through the page's context, so there is no driver to
// load here.
void PinGlDriver() {}

void LoadGlDriverAhead() {}

}  // namespace gf
#endif  // __EMSCRIPTEN__
