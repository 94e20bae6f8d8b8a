// Built for the browser only: the window host of the web page. The canvas "#canvas" with a WebGL 2
// context, touch and mouse into the pointer, the page's visibility into the game-hidden callback, the
// canvas following the window, frames on the browser's animation frames, and the data folder written
// back to IndexedDB after every write. It keeps the contract in platform/window/game_loop.h.
#ifdef __EMSCRIPTEN__
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/web/web_context.h"
#include "platform/window/game_loop.h"
#include "platform/window/picture_rate.h"
#include "platform/window/window_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kCanvas = "#canvas";
// Portrait first: on a wider window the picture keeps at most this width to height, bars beside it.
constexpr double kWidestAspect = 2.0 / 3.0;
// More pixels than this per CSS pixel cost a phone's battery and show no sharper.
constexpr double kMostPixelRatio = 2.0;
// A mouse event this soon after a touch is the browser's copy of that touch.
constexpr double kTouchMouseGapMs = 800.0;

// The page's side, in prelude.js: IndexedDB write-back, the text field for phone keyboards, the
// canvas's place on the page, the first-frame mark.
EM_JS(void, gf_js_sync_storage, (), { if (Module.gfSyncStorage) Module.gfSyncStorage(); });
EM_JS(void, gf_js_text_input, (int on), { if (Module.gfTextInput) Module.gfTextInput(!!on); });
EM_JS(double, gf_js_canvas_left, (), { return Module.canvas ? Module.canvas.getBoundingClientRect().left : 0; });
EM_JS(double, gf_js_canvas_top, (), { return Module.canvas ? Module.canvas.getBoundingClientRect().top : 0; });
// The part of the window the page leaves to the game (its own controls may take a strip).
EM_JS(double, gf_js_area_width, (), { return Module.gfGameArea ? Module.gfGameArea()[0] : window.innerWidth; });
EM_JS(double, gf_js_area_height, (), { return Module.gfGameArea ? Module.gfGameArea()[1] : window.innerHeight; });
EM_JS(void, gf_js_first_frame, (), { if (Module.gfFirstFrame) Module.gfFirstFrame(); });
EM_JS(void, gf_js_error, (const char* title, const char* text), {
    if (Module.gfShowError) Module.gfShowError(UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, gf_js_ended, (), { if (Module.gfEnded) Module.gfEnded(); });
}  // namespace

namespace gf {

namespace {

struct WebHost {
    WindowConfig config;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GameLoop> loop;
    std::unique_ptr<PointerFeed> feed;
    // A calm screen's animation frames pass without a picture; the canvas keeps the last one.
    PictureRate pictures;
    std::function<void(bool)> onVisibility;
    glm::ivec2 drawable{540, 960};
    glm::dvec2 css{540.0, 960.0};
    glm::dvec2 canvasOrigin{0.0};
    bool visible = true;
    bool contextLost = false;
    bool firstFrame = true;
    bool textInput = false;
    bool ended = false;
    double lastTouchMs = -1e9;

    // The canvas's size on the page and in pixels, from the game's part of the window and the pixel ratio.
    void Layout() {
        pictures.Wake(emscripten_get_now() / 1000.0);
        const double ww = std::max(1.0, gf_js_area_width()), wh = std::max(1.0, gf_js_area_height());
        const double h = wh, w = std::min(ww, std::floor(h * kWidestAspect));
        css = {w, h};
        emscripten_set_element_css_size(kCanvas, w, h);
        const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMostPixelRatio);
        drawable = {std::max(1, static_cast<int>(std::lround(w * ratio))), std::max(1, static_cast<int>(std::lround(h * ratio)))};
        // Setting a canvas's size clears and remakes its picture even when the size stays the same:
        // costly on a software renderer, and the page has sized the canvas already.
        int cw = 0, ch = 0;
        emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
        if (cw != drawable.x || ch != drawable.y) emscripten_set_canvas_element_size(kCanvas, drawable.x, drawable.y);
        canvasOrigin = {gf_js_canvas_left(), gf_js_canvas_top()};
    }
    // CSS pixels relative to the canvas, to drawable pixels.
    glm::vec2 ToPixels(double x, double y) const {
        return {static_cast<float>(x * drawable.x / std::max(css.x, 1.0)), static_cast<float>(y * drawable.y / std::max(css.y, 1.0))};
    }
    glm::vec2 ClientToPixels(double x, double y) const { return ToPixels(x - canvasOrigin.x, y - canvasOrigin.y); }

    void SetVisible(bool on) {
        if (on == visible) return;
        visible = on;
        if (!on) DataFolder::Flush();
        if (on && loop) loop->Resume(emscripten_get_now() / 1000.0);
        if (on) pictures.Wake(emscripten_get_now() / 1000.0);
        if (onVisibility) onVisibility(on);
    }

    void Tick();
    void End();
};

// The page's host, from Run on: it outlives the WindowHost that made it, as the page outlives main().
WebHost* g_host = nullptr;

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    static_cast<WebHost*>(user)->Layout();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebHost*>(user)->SetVisible(!e->hidden);
    return EM_FALSE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& im = *static_cast<WebHost*>(user);
    if (!im.feed) return EM_TRUE;
    im.lastTouchMs = emscripten_get_now();
    im.pictures.Wake(im.lastTouchMs / 1000.0);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const glm::vec2 p = im.ClientToPixels(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: im.feed->FingerDown(t.identifier, p); break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: im.feed->FingerMove(t.identifier, p); break;
        case EMSCRIPTEN_EVENT_TOUCHEND: im.feed->FingerUp(t.identifier, p); break;
        default: im.feed->FingerCancel(t.identifier); break;
        }
    }
    // Taken: no scrolling, zooming or made-up mouse clicks.
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& im = *static_cast<WebHost*>(user);
    if (!im.feed) return EM_FALSE;
    im.pictures.Wake(emscripten_get_now() / 1000.0);
    const bool fromTouch = emscripten_get_now() - im.lastTouchMs < kTouchMouseGapMs;
    const glm::vec2 p = im.ClientToPixels(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0) return EM_FALSE;
        im.feed->MouseDown(p, fromTouch);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button == 0) im.feed->MouseUp(p, fromTouch);
        return EM_FALSE;
    default:
        im.feed->MouseMove(p, fromTouch);
        return EM_FALSE;
    }
}

EM_BOOL OnContextLost(int, const void*, void* user) {
    static_cast<WebHost*>(user)->contextLost = true;
    Log::Warn("web: the WebGL context was lost; waiting for the browser to give it back");
    return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
    auto& im = *static_cast<WebHost*>(user);
    im.contextLost = false;
    emscripten_webgl_make_context_current(im.context);
    // Everything the renderer had on the GPU went with the old context.
    auto fresh = std::make_unique<GameLoop>(*im.engine, GameLoop::Options{im.config.virtualClock, im.config.frameStats});
    fresh->bindWindow = im.loop->bindWindow;
    if (fresh->Init()) {
        im.loop = std::move(fresh);
        im.loop->Resume(emscripten_get_now() / 1000.0);
        im.pictures.Wake(emscripten_get_now() / 1000.0);
        Log::Info("web: the WebGL context is back");
    }
    return EM_TRUE;
}

void OnAnimationFrame(void* user) { static_cast<WebHost*>(user)->Tick(); }

void WebHost::Tick() {
    if (ended) return;
    if (engine->quitRequested) {
        End();
        return;
    }
    if (!visible || contextLost) return;
    const double now = emscripten_get_now() / 1000.0;
    emscripten_webgl_make_context_current(context);
    if (config.fast && config.virtualClock) {
        // Leave the browser a little of each animation frame for the picture and the page.
        loop->FastFrames(now, drawable, 0.012);
    } else {
        // Animation frames come at the display's rate; a frame is run when it is due, give or take a
        // little of the display's jitter.
        if (loop->SecondsUntilDue(now) > 0.004) return;
        const bool draw = pictures.Draw(now, engine->time().targetFrameRate);
        engine->time().ambience = pictures.Ambience(now, engine->time().targetFrameRate);
        loop->Frame(now, drawable, draw);
    }
    if (firstFrame) {
        firstFrame = false;
        // What start-up moved in the data folder (a damaged file set aside) is kept too.
        DataFolder::Flush();
        gf_js_first_frame();
    }
    const bool wantText = engine->System<Overlay>().wantsTextInput();
    // The caret blinks on real time: an open name field never lets the screen rest.
    if (wantText) pictures.Hold(now);
    if (wantText != textInput) {
        textInput = wantText;
        gf_js_text_input(wantText ? 1 : 0);
    }
    if (engine->quitRequested) End();
}

void WebHost::End() {
    ended = true;
    emscripten_cancel_main_loop();
    DataFolder::Flush();
    if (config.frameStats && loop) std::printf("%s\n", loop->FrameStatsJson().c_str());
    Log::Info("web: the game has ended");
    std::fflush(stdout);
    gf_js_ended();
}

}  // namespace

struct WindowHost::Impl : WebHost {};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}
WindowHost::~WindowHost() = default;

bool WindowHost::Open(const WindowConfig& config) {
    Impl& im = *impl_;
    im.config = config;
    im.Layout();
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_TRUE;
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.enableExtensionsByDefault = EM_TRUE;
    // The page has made this context already (index.html: smooth edges unless the renderer is software);
    // these are the attributes for a page that has not.
    a.antialias = EM_TRUE;
    im.context = emscripten_webgl_create_context(kCanvas, &a);
    if (im.context > 0) emscripten_webgl_make_context_current(im.context);
    if (im.context <= 0) {
        Log::Error("web: this browser gives the page no WebGL 2");
        ShowErrorBox("Gearfling cannot start", "this browser gives the page no WebGL 2.");
        return false;
    }
    web::SetPageContext(im.context);
    Log::Info(std::string("web: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Every write to the data folder goes back to IndexedDB; a reload finds it there.
    DataFolder::SetFlush([] { gf_js_sync_storage(); });

    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &im, EM_FALSE, OnResize);
    emscripten_set_orientationchange_callback(&im, EM_FALSE,
                                              [](int, const EmscriptenOrientationChangeEvent*, void* user) -> EM_BOOL {
                                                  static_cast<WebHost*>(user)->Layout();
                                                  return EM_FALSE;
                                              });
    emscripten_set_visibilitychange_callback(&im, EM_FALSE, OnVisibility);
    emscripten_set_touchstart_callback(kCanvas, &im, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, &im, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, &im, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, &im, EM_FALSE, OnTouch);
    // A press starts on the canvas; the drag may leave it and still be followed.
    emscripten_set_mousedown_callback(kCanvas, &im, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &im, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &im, EM_FALSE, OnMouse);
    emscripten_set_webglcontextlost_callback(kCanvas, &im, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, &im, EM_FALSE, OnContextRestored);
    return true;
}

// The page shows it in place of the game.
void ShowErrorBox(const std::string& title, const std::string& text) { gf_js_error(title.c_str(), text.c_str()); }

bool WindowHost::fullscreen() const { return false; }  // the page has no full screen of its own
void WindowHost::SetFullscreen(bool) {}

int WindowHost::Run(std::unique_ptr<Engine> engine) {
    if (!impl_ || impl_->context <= 0 || !engine) return 1;
    // From here the page owns the host and the engine; main() returns and the browser runs the frames.
    static std::unique_ptr<Impl> page;
    page = std::move(impl_);
    WebHost& im = *page;
    im.engine = std::move(engine);
    im.onVisibility = onGameVisibility;
    im.loop = std::make_unique<GameLoop>(*im.engine, GameLoop::Options{im.config.virtualClock, im.config.frameStats});
    im.loop->bindWindow = [&im] {
        emscripten_webgl_make_context_current(im.context);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    if (!im.loop->Init()) return 1;
    im.feed = std::make_unique<PointerFeed>(im.engine->pointer());
    im.pictures.always = im.config.virtualClock || im.config.frameStats;
    im.pictures.settles = true;
    g_host = &im;
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) im.visible = !v.hidden;
    emscripten_set_main_loop_arg(OnAnimationFrame, &im, 0, EM_FALSE);
    return 0;
}

}  // namespace gf

// The page's side calls these.
extern "C" {

// Text typed into the page's text field (a phone keyboard), and its editing keys.
EMSCRIPTEN_KEEPALIVE void gf_web_text(const char* utf8) {
    if (!gf::g_host || !gf::g_host->engine || !utf8) return;
    gf::g_host->pictures.Wake(emscripten_get_now() / 1000.0);
    gf::g_host->engine->System<gf::Overlay>().TextInput(utf8);
}
EMSCRIPTEN_KEEPALIVE int gf_web_key(int key) {
    if (!gf::g_host || !gf::g_host->engine || key < 0 || key > static_cast<int>(gf::Overlay::Key::Escape)) return 0;
    gf::g_host->pictures.Wake(emscripten_get_now() / 1000.0);
    return gf::g_host->engine->System<gf::Overlay>().KeyDown(static_cast<gf::Overlay::Key>(key)) ? 1 : 0;
}

// What the page shows of a named object, for tests and tools driving the page from outside:
// {"found": false} when no active object has the name, otherwise its text (a label's or a text field's) and its
// rectangle on the page in CSS pixels, relative to the canvas (if it is on the overlay); and the number
// of frames run so far.
EMSCRIPTEN_KEEPALIVE const char* gf_web_inspect(const char* name) {
    static std::string out;
    nlohmann::json j{{"found", false}};
    gf::WebHost* im = gf::g_host;
    if (im && im->engine) j["frame"] = im->engine->time().frameCount();
    gf::GameObject* obj = im && im->engine && name ? im->engine->scene().Find(name) : nullptr;
    if (obj) {
        j["found"] = true;
        if (auto* text = obj->GetComponent<gf::Text>()) j["text"] = text->text;
        if (auto* input = obj->GetComponent<gf::InputField>()) j["text"] = input->text();
        auto* rt = obj->GetComponent<gf::RectTransform>();
        gf::Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (canvas) {
            const glm::mat3 m = rt->LocalToCanvas();
            const glm::vec2 lo = rt->rectMin(), hi = lo + rt->rectSize();
            const glm::vec3 a = m * glm::vec3(lo, 1.0f), b = m * glm::vec3(hi, 1.0f);
            const glm::vec2 pa = canvas->CanvasToScreen({a.x, a.y}), pb = canvas->CanvasToScreen({b.x, b.y});
            const double sx = im->css.x / std::max(im->drawable.x, 1), sy = im->css.y / std::max(im->drawable.y, 1);
            const double x0 = std::min(pa.x, pb.x) * sx, y0 = std::min(pa.y, pb.y) * sy;
            j["rect"] = {x0, y0, std::abs(pb.x - pa.x) * sx, std::abs(pb.y - pa.y) * sy};
        }
    }
    out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return out.c_str();
}
}
#endif  // __EMSCRIPTEN__
