// The cost of drawing one frame at 540 × 960: 300 meshes, 200 particles and a full overlay, on
// whatever OpenGL the machine offers (Mesa's software renderer under Xvfb or EGL here).
#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/window/gl_context.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>

namespace {

using namespace gf;

constexpr int kW = 540, kH = 960;

// Fills the scene with a fixed load: meshes, particles that stay put, and an overlay of sliced,
// filled and text elements. It sets the camera last, and everything is placed by index, so each
// run draws the same layout.
void BuildTrackScene(Engine& e) {
    // A road of boxes with cars (compound bodies) and props along it: 300 mesh renderers.
    const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder,
                                MeshShape::Cone, MeshShape::Wedge, MeshShape::Torus};
    GameObject& ground = e.scene().CreateObject("Ground");
    ground.transform().SetLocalScale({400, 1, 400});
    ground.AddComponent<MeshRenderer>(MeshShape::Plane, Rgb(0x7CC36E)).receivesBlobShadow = true;
    // These 299 props and the ground make up the 300 mesh renderers.
    for (int i = 0; i < 299; ++i) {
        GameObject& o = e.scene().CreateObject("Prop");
        // Integer division makes rows of six, 4 apart in z, with x running from -7.5 to 7.5 in
        // steps of 3. The last prop, i = 298, stands in row 49 at z = 196, x = 4.5.
        const float z = static_cast<float>(i / 6) * 4.0f;
        const float x = static_cast<float>(i % 6) * 3.0f - 7.5f;
        o.transform().SetPosition({x, 0.6f + static_cast<float>(i % 3) * 0.3f, z});
        o.transform().SetEulerAngles({0.0f, static_cast<float>(i * 17), 0.0f});
        // The shapes repeat every seven props. The colour step is added to the packed value, so
        // prop 1 gets 0x3F7EE1.
        auto& mr = o.AddComponent<MeshRenderer>(shapes[i % 7], Rgb(0x3A7BE0 + static_cast<uint32_t>(i) * 0x050301));
        // Even indices cast a blob shadow: 150 of the 299 props.
        mr.castsBlobShadow = i % 2 == 0;
    }
    GameObject& fx = e.scene().CreateObject("Sparks");
    fx.transform().SetPosition({0, 1, 10});
    auto& ps = fx.AddComponent<ParticleSystem>();
    // The particle count has to hold still while frames are timed. The rate is zero, so the one
    // Emit call supplies all 200; the long lifetime keeps them alive and zero start speed gives
    // them no motion of their own. Raise this cap along with the Emit count.
    ps.main.maxParticles = 200;
    ps.main.startLifetime = Range(100.0f);
    ps.main.startSpeed = Range(0.0f);
    ps.emission.rateOverTime = 0;
    ps.Play();
    ps.Emit(200);

    GameObject& canvas = e.scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Sprites& sprites = e.System<Sprites>();
    // Makes an object under the given parent with its position and size set, and returns it so the
    // caller can add an Image, Text or Button in the same expression.
    auto rect = [&](Transform& parent, glm::vec2 pos, glm::vec2 size) -> GameObject& {
        GameObject& o = e.scene().CreateObject("R", &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    };
    // A top bar, a panel with a gauge and labels, a row of buttons.
    for (int i = 0; i < 4; ++i) {
        // The chips sit at x = -390, -130, 130 and 390; at 240 wide that leaves gaps of 20.
        GameObject& chip = rect(canvas.transform(), {-390.0f + 260.0f * static_cast<float>(i), 860}, {240, 90});
        auto& img = chip.AddComponent<Image>();
        img.sprite = sprites.Get("pill");
        img.type = Image::Type::Sliced;
        img.color = Rgb(0x222244, 0.6f);
        auto& t = rect(chip.transform(), {0, 0}, {220, 80}).AddComponent<Text>("12345");
        t.fontSize = 52;
        t.outlineWidth = 0.06f;
    }
    GameObject& panel = rect(canvas.transform(), {0, -200}, {900, 900});
    auto& pimg = panel.AddComponent<Image>();
    pimg.sprite = sprites.Get("panel");
    pimg.type = Image::Type::Sliced;
    auto& dial = rect(panel.transform(), {0, 100}, {400, 400}).AddComponent<Image>();
    dial.sprite = sprites.Get("gauge_band");
    dial.type = Image::Type::Filled;
    dial.fillMethod = Image::FillMethod::Radial90;
    // A partial fill, so the dial goes through the radial fill path instead of being drawn as a
    // plain full image.
    dial.fillAmount = 0.7f;
    auto& title = rect(panel.transform(), {0, 350}, {800, 120}).AddComponent<Text>("LEVEL COMPLETE");
    title.fontSize = 80;
    title.bold = true;
    title.shadow = true;
    for (int i = 0; i < 3; ++i) {
        // Centres at -280, 0 and 280 with a width of 250 leave 30 between buttons.
        GameObject& b = rect(panel.transform(), {-280.0f + 280.0f * static_cast<float>(i), -330}, {250, 120});
        auto& img = b.AddComponent<Image>();
        img.sprite = sprites.Get("pill");
        img.type = Image::Type::Sliced;
        img.color = Rgb(0x4CD964);
        b.AddComponent<Button>();
        rect(b.transform(), {0, 0}, {230, 100}).AddComponent<Text>("PLAY").fontSize = 56;
    }

    CameraState& c = e.System<MainCamera>().state;
    c.position = {0, 6, -10};
    // The left-handed variant treats +Z as forward, which is where the props are laid out. The
    // direction drops 0.35 for each unit ahead, about 19 degrees downwards.
    c.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.35f, 1)), glm::vec3(0, 1, 0));
}

// The order of setup matters: the context is created and bound before the renderer is initialised,
// and the scene is built and advanced before anything is drawn. Locals are destroyed in reverse,
// so the renderer goes before the engine and the context it was using.
void BM_RenderFrame(benchmark::State& state) {
    std::string why;
    auto gl = OffscreenGl::Create(kW, kH, &why, static_cast<int>(state.range(0)));
    if (!gl) {
        // SkipWithError only marks the run as failed; it does not leave the function, so the
        // return is needed.
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return;
    }
    gl->Bind();
    Engine engine{EngineConfig{1, true}};
    // Matches the overlay's screen size to the size passed to Render.
    engine.System<Overlay>().screenSize = {kW, kH};
    BuildTrackScene(engine);
    // The only engine frame in this benchmark. The timed loop never advances the engine, so it
    // measures drawing alone, on an unchanging scene.
    engine.Frame(1.0 / 30);
    Renderer renderer(engine);
    if (!renderer.Init()) {
        state.SkipWithError("renderer init failed");
        return;
    }
    renderer.Render(kW, kH);  // first frame uploads the atlases and bakes glyphs
    renderer.Finish();
    // GF_BENCH_DUMP=file.png keeps a picture of the benchmarked frame.
    if (const char* dump = std::getenv("GF_BENCH_DUMP")) WritePng(dump, kW, kH, renderer.ReadPixels(kW, kH));
    for (auto _ : state) {
        renderer.Render(kW, kH);
        renderer.Finish();
    }
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["particles"] = renderer.stats().particles;
    state.counters["draws"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.SetLabel(gl->version());
}
// Argument: multisampling (4 as the window and screenshots use it, 0 plain).
BENCHMARK(BM_RenderFrame)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
