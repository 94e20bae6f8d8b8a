// The OpenGL renderer and the overlay, under Xvfb or Mesa's surfaceless EGL.
#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/window/gl_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>

namespace gf {
namespace {

constexpr int kW = 540, kH = 960;

struct Rgb8 {
    int r, g, b;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        gl_ = OffscreenGl::Create(kW, kH, &why);
        if (!gl_) GTEST_SKIP() << "no OpenGL here: " << why;
        gl_->Bind();
        renderer_ = std::make_unique<Renderer>(engine_);
        ASSERT_TRUE(renderer_->Init());
        engine_.System<Overlay>().screenSize = {kW, kH};
    }

    // A camera 8 units behind the origin, a little above, looking at it.
    void LookAtOrigin(float fov = 50.0f) {
        CameraState& c = engine_.System<MainCamera>().state;
        c.position = {0.0f, 2.0f, -8.0f};
        c.rotation = glm::quatLookAtLH(glm::normalize(-c.position), glm::vec3(0, 1, 0));
        c.fieldOfView = fov;
    }

    GameObject& Mesh(const char* name, MeshShape s, Color c, glm::vec3 pos, glm::vec3 scale = glm::vec3(1.0f)) {
        GameObject& o = engine_.scene().CreateObject(name);
        o.transform().SetPosition(pos);
        o.transform().SetLocalScale(scale);
        o.AddComponent<MeshRenderer>(s, c);
        return o;
    }

    GameObject& CanvasRoot() {
        GameObject& o = engine_.scene().CreateObject("Canvas");
        o.AddComponent<Canvas>();
        return o;
    }

    GameObject& Rect(const char* name, Transform& parent, glm::vec2 pos, glm::vec2 size) {
        GameObject& o = engine_.scene().CreateObject(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    }

    void Draw(const char* dumpName) {
        engine_.Frame(1.0 / 30.0);
        gl_->Bind();
        renderer_->Render(kW, kH);
        pixels_ = renderer_->ReadPixels(kW, kH);
        // Pictures to look at: GF_RENDER_DUMP=dir keeps them.
        if (const char* dir = std::getenv("GF_RENDER_DUMP"))
            WritePng((std::filesystem::path(dir) / (std::string(dumpName) + ".png")).string(), kW, kH, pixels_);
    }

    Rgb8 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

    Engine engine_{EngineConfig{1, true}};
    std::unique_ptr<OffscreenGl> gl_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<uint8_t> pixels_;
};

TEST_F(RenderTest, RedCubeInTheMiddleSkyAtTheTopGroundBelow) {
    LookAtOrigin();
    Mesh("Ground", MeshShape::Plane, Rgb(0x7CC36E), {0, -0.5f, 0}, {200, 1, 200}).GetComponent<MeshRenderer>()->receivesBlobShadow = true;
    Mesh("Cube", MeshShape::Box, Colors::Red, {0, 0, 0}).GetComponent<MeshRenderer>()->castsBlobShadow = true;
    Mesh("Ball", MeshShape::Sphere, Rgb(0x3A7BE0), {2.2f, 0.5f, 1}).GetComponent<MeshRenderer>()->castsBlobShadow = true;
    Mesh("Pill", MeshShape::Capsule, Rgb(0xF2C14E), {-2.2f, 0.5f, 1}, {0.8f, 0.8f, 0.8f});
    Mesh("Can", MeshShape::Cylinder, Rgb(0xE86FB0), {-1.2f, 0.0f, 4}, {0.8f, 0.5f, 0.8f});
    Draw("scene");
    const RenderSettings& rs = engine_.System<RenderSettings>();

    const Rgb8 mid = At(kW / 2, kH / 2);
    EXPECT_GT(mid.r, 150);
    EXPECT_LT(mid.g, 90);
    EXPECT_LT(mid.b, 90);

    // The sky gets bluer towards the top of the screen.
    const Rgb8 top = At(kW / 2, 2), low = At(kW / 2, kH / 4);
    EXPECT_GT(top.b, top.r + 60);
    EXPECT_LT(top.r, low.r);
    EXPECT_LE(std::abs(low.b - static_cast<int>(rs.skyHorizon.b * 255)), 30);
    const Rgb8 ground = At(20, kH - 20);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);

    EXPECT_EQ(renderer_->stats().meshes, 5);
}

TEST_F(RenderTest, BlobShadowDarkensTheGroundUnderABodyAndFadesWithHeight) {
    LookAtOrigin();
    engine_.System<RenderSettings>().fog = false;
    Mesh("Ground", MeshShape::Plane, Rgb(0xB0B0B0), {0, 0, 0}, {100, 1, 100}).GetComponent<MeshRenderer>()->receivesBlobShadow = true;
    // A ball hovering a little over the ground, and one far up (its blob has faded away).
    Mesh("Low", MeshShape::Sphere, Rgb(0xE04040), {0, 1.2f, 0}).GetComponent<MeshRenderer>()->castsBlobShadow = true;
    Mesh("High", MeshShape::Sphere, Rgb(0xE04040), {3, 40.0f, 0}).GetComponent<MeshRenderer>()->castsBlobShadow = true;
    Draw("shadow");
    // The ground point under the low ball and one well beside it, through the camera's projection.
    const CameraState& c = engine_.System<MainCamera>().state;
    const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(c.fieldOfView), float(kW) / kH, c.nearClip, c.farClip) *
                         glm::lookAtLH(c.position, c.position + c.rotation * glm::vec3(0, 0, 1), c.rotation * glm::vec3(0, 1, 0));
    auto ground = [&](glm::vec3 w) {
        const glm::vec4 p = vp * glm::vec4(w, 1.0f);
        const glm::vec2 ndc = glm::vec2(p) / p.w;
        return At(static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH));
    };
    const Rgb8 under = ground({0, 0, 0}), open = ground({-2.5f, 0, 0}), underHigh = ground({3, 0, 0});
    EXPECT_LT(under.g, open.g - 20) << "no blob under the low ball";
    EXPECT_NEAR(underHigh.g, open.g, 6) << "a body far above the ground still casts a blob";
}

// Blobs under bodies on a floor lower than RenderSettings::groundHeight (a level whose ground is at
// y = -1.1): they belong on the floor under the body, never in the air at the fallback height.
class LowFloorBlobTest : public RenderTest {
protected:
    void Scene(bool floorReceives) {
        LookAtOrigin();
        engine_.System<RenderSettings>().fog = false;
        ASSERT_EQ(engine_.System<RenderSettings>().groundHeight, 0.0f);
        Mesh("Floor", MeshShape::Plane, Rgb(0xB0B0B0), {0, -1.1f, 0}, {100, 1, 100})
            .GetComponent<MeshRenderer>()->receivesBlobShadow = floorReceives;
        // A body just over the floor, its top well below the fallback height.
        Mesh("Body", MeshShape::Sphere, Rgb(0xE04040), {0, -0.55f, 0}).GetComponent<MeshRenderer>()->castsBlobShadow = true;
        Draw(floorReceives ? "blob_low_floor" : "blob_low_floor_unmarked");
    }
    Rgb8 Seen(glm::vec3 w) {
        const CameraState& c = engine_.System<MainCamera>().state;
        const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(c.fieldOfView), float(kW) / kH, c.nearClip, c.farClip) *
                             glm::lookAtLH(c.position, c.position + c.rotation * glm::vec3(0, 0, 1), c.rotation * glm::vec3(0, 1, 0));
        const glm::vec4 p = vp * glm::vec4(w, 1.0f);
        const glm::vec2 ndc = glm::vec2(p) / p.w;
        return At(static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH));
    }
    // Where a blob at the fallback height would show, and a point beside it with the same background.
    void ExpectNothingAtFallbackHeight() {
        const Rgb8 air = Seen({0, 0.03f, 0}), beside = Seen({1.8f, 0.03f, 0});
        EXPECT_NEAR(air.g, beside.g, 8) << "a blob floats at the fallback height over the body";
    }
};

TEST_F(LowFloorBlobTest, BlobLandsOnTheReceivingFloorUnderTheBody) {
    Scene(true);
    const Rgb8 under = Seen({0, -1.1f, 0}), open = Seen({-2.5f, -1.1f, 0});
    EXPECT_LT(under.g, open.g - 20) << "no blob on the floor under the body";
    ExpectNothingAtFallbackHeight();
}

TEST_F(LowFloorBlobTest, BodyBelowTheFallbackHeightWithNoReceiverGetsNoFloatingBlob) {
    Scene(false);
    ExpectNothingAtFallbackHeight();
}

TEST_F(RenderTest, DisabledMeshRendererAndInactiveObjectsAreNotDrawn) {
    LookAtOrigin();
    GameObject& cube = Mesh("Cube", MeshShape::Box, Colors::Red, {0, 0, 0});
    cube.GetComponent<MeshRenderer>()->SetEnabled(false);
    Mesh("Hidden", MeshShape::Box, Colors::Red, {0, 0, 0}).SetActive(false);
    Draw("disabled");
    const Rgb8 mid = At(kW / 2, kH / 2);
    EXPECT_LT(mid.r, 235) << "red cube drawn though disabled";
    EXPECT_GT(mid.b, mid.r);
    EXPECT_EQ(renderer_->stats().meshes, 0);
}

TEST_F(RenderTest, OverlayImagesCoverTheirRectanglesAndFillsCutThem) {
    LookAtOrigin();
    GameObject& canvas = CanvasRoot();
    // Reference 1080 × 1920 onto 540 × 960: half a pixel per canvas unit.
    auto& full = Rect("Full", canvas.transform(), {-300, 400}, {200, 200}).AddComponent<Image>();
    full.color = Rgb(0x0000FF);
    auto& half = Rect("Half", canvas.transform(), {300, 400}, {200, 200}).AddComponent<Image>();
    half.color = Rgb(0x00FF00);
    half.type = Image::Type::Filled;
    half.fillMethod = Image::FillMethod::Horizontal;
    half.fillAmount = 0.5f;
    auto& pie = Rect("Pie", canvas.transform(), {0, -300}, {300, 300}).AddComponent<Image>();
    pie.sprite = engine_.System<Sprites>().Get("white");
    pie.color = Rgb(0xFF00FF);
    pie.type = Image::Type::Filled;
    pie.fillMethod = Image::FillMethod::Radial360;
    pie.fillOrigin = Image::kRadialTop;
    pie.fillClockwise = true;
    pie.fillAmount = 0.25f;  // the top-right quarter
    auto& label = Rect("Label", canvas.transform(), {0, 0}, {900, 200}).AddComponent<Text>("Gearfling 123 ÄÖ");
    label.fontSize = 96;
    label.color = Colors::White;
    label.outlineWidth = 0.08f;
    Draw("overlay");

    // Canvas centre is the screen centre; canvas y up, screen y down.
    auto px = [&](float cx, float cy) { return At(static_cast<int>(kW / 2 + cx / 2), static_cast<int>(kH / 2 - cy / 2)); };
    const Rgb8 blue = px(-300, 400);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
    EXPECT_EQ(px(300 - 50, 400).g, 255);       // left half filled
    EXPECT_LT(px(300 + 50, 400).g, 250);       // right half not
    EXPECT_EQ(px(50, -300 + 50).r, 255);       // top-right quarter of the pie
    EXPECT_EQ(px(50, -300 + 50).b, 255);
    EXPECT_GT(px(-50, -300 - 50).g, 100);      // bottom-left not
    EXPECT_GT(px(-50, -300 + 50).g, 100);      // top-left not (the sky shows)
    EXPECT_GT(renderer_->stats().overlayQuads, 3);
}

// A plain opaque panel over the whole screen (a loading screen) hides the world, which is then not drawn
// at all; anything less sure to hide every pixel leaves the world drawn.
TEST_F(RenderTest, APanelOverTheWholeScreenHidesTheWorldAndOnlyThenIsItLeftUndrawn) {
    LookAtOrigin();
    Mesh("Cube", MeshShape::Box, Colors::Red, {0, 0, 0});
    GameObject& canvas = CanvasRoot();
    struct Case {
        const char* name;
        float alpha;
        float inset;  // canvas units short of the screen's edges
        bool picture, onButton, inSmallerPanel, hides;
    };
    const Case cases[] = {
        {"opaque over everything", 1.0f, 0.0f, false, false, false, true},
        {"almost opaque", 0.98f, 0.0f, false, false, false, false},
        {"short of the edges", 1.0f, 10.0f, false, false, false, false},
        {"a picture", 1.0f, 0.0f, true, false, false, false},
        {"a button", 1.0f, 0.0f, false, true, false, false},
        {"filling a scaled panel short of the screen", 1.0f, 0.0f, false, false, true, false},
    };
    for (const Case& c : cases) {
        // 600 x 1000 from the bottom-left corner, scaled by 1.5: 900 x 1500 of the canvas's 1080 x 1920.
        GameObject& holder = c.inSmallerPanel ? Rect("Holder", canvas.transform(), {0, 0}, {600, 1000}) : canvas;
        if (c.inSmallerPanel) {
            auto* rt = holder.GetComponent<RectTransform>();
            rt->SetAnchor({0, 0});
            rt->pivot = {0, 0};
            holder.transform().SetLocalScale({1.5f, 1.5f, 1.0f});
        }
        GameObject& panel = Rect(c.name, holder.transform(), {0, 0}, {0, 0});
        panel.GetComponent<RectTransform>()->Stretch(c.inset);
        auto& img = panel.AddComponent<Image>();
        img.color = Rgb(0x4FB3FF, c.alpha);
        if (c.picture) img.sprite = engine_.System<Sprites>().Get("white");
        if (c.onButton) panel.AddComponent<Button>();
        Draw(c.name);
        EXPECT_EQ(renderer_->stats().meshes == 0, c.hides) << c.name;
        if (c.hides) {
            for (const auto& [x, y] : {std::pair{kW / 2, kH / 2}, std::pair{0, 0}, std::pair{kW - 1, kH - 1}}) {
                const Rgb8 p = At(x, y);
                EXPECT_EQ(p.r, 0x4F);
                EXPECT_EQ(p.g, 0xB3);
                EXPECT_EQ(p.b, 0xFF);
            }
        } else {
            EXPECT_GT(renderer_->stats().meshes, 0) << c.name;
        }
        (c.inSmallerPanel ? holder : panel).SetActive(false);
    }
}

// The atlases go to the GPU whole once, then only their changed rows: a picture or glyphs made after
// the first frame show, and what was there before stays.
TEST_F(RenderTest, PicturesAndGlyphsMadeAfterTheFirstFrameShowBesideTheOldOnes) {
    LookAtOrigin();
    GameObject& canvas = CanvasRoot();
    auto& old = Rect("Old", canvas.transform(), {-300, 0}, {200, 200}).AddComponent<Image>();
    old.sprite = engine_.System<Sprites>().Get("circle");
    old.color = Rgb(0x0000FF);
    Draw("atlas-before");
    ASSERT_EQ(At(kW / 2 - 150, kH / 2).b, 255);

    std::vector<uint8_t> red(16 * 16 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    auto& later = Rect("Later", canvas.transform(), {300, 0}, {200, 200}).AddComponent<Image>();
    later.sprite = engine_.System<Sprites>().DefineImage("made_later", 16, 16, red);
    auto& label = Rect("Label", canvas.transform(), {0, -500}, {1000, 300}).AddComponent<Text>("\u00a7\u00b6\u00a9");
    label.fontSize = 200;
    label.color = Rgb(0x00FF00);
    Draw("atlas-after");
    const Rgb8 made = At(kW / 2 + 150, kH / 2);
    EXPECT_EQ(made.r, 255);
    EXPECT_EQ(made.g, 0);
    EXPECT_EQ(At(kW / 2 - 150, kH / 2).b, 255) << "the old picture was lost";
    int green = 0;
    for (int y = kH / 2 + 175; y < kH / 2 + 325; ++y)
        for (int x = kW / 2 - 250; x < kW / 2 + 250; ++x) green += At(x, y).g > 200 && At(x, y).r < 60;
    EXPECT_GT(green, 500) << "glyphs baked after the first frame do not show";
}

TEST_F(RenderTest, EffectsSpritesLinesAndWorldLabelsDraw) {
    LookAtOrigin();
    Mesh("Ground", MeshShape::Plane, Rgb(0x7CC36E), {0, -0.5f, 0}, {200, 1, 200});
    GameObject& fx = engine_.scene().CreateObject("Sparks");
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.main.startSpeed = Range(0.0f);
    ps.main.startLifetime = Range(10.0f);
    ps.main.startSize = Range(0.6f);
    ps.main.SetStartColor(Rgb(0xFFD23F));
    ps.emission.rateOverTime = 0;
    ps.shape.shape = ParticleSystem::EmitShape::Point;
    std::vector<Particle> list(1);
    list[0].position = {0, 0.5f, 0};
    list[0].startColor = Rgb(0xFFD23F);
    list[0].startSize = 1.5f;
    list[0].startLifetime = list[0].remainingLifetime = 10.0f;
    ps.Play();
    ps.SetParticles(list);
    GameObject& line = engine_.scene().CreateObject("Line");
    auto& lr = line.AddComponent<LineRenderer>();
    lr.SetPositions({{-3, 1.5f, 0}, {3, 1.5f, 0}});
    lr.startWidth = lr.endWidth = 0.3f;
    lr.startColor = lr.endColor = Rgb(0xFF0000);
    GameObject& label = engine_.scene().CreateObject("Label");
    label.transform().SetPosition({0, 2.6f, 0});
    auto& t = label.AddComponent<Text>("PLAYER");
    t.fontSize = 80;
    t.color = Colors::White;
    t.outlineWidth = 0.1f;
    GameObject& flag = engine_.scene().CreateObject("Flag");
    flag.transform().SetPosition({-2, 0.2f, 0});
    auto& sr = flag.AddComponent<SpriteRenderer>();
    sr.sprite = engine_.System<Sprites>().Get("coin");
    Draw("effects");
    EXPECT_EQ(renderer_->stats().particles, 1);
    int yellow = 0, red = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb8 p = At(x, y);
            if (p.r > 200 && p.g > 150 && p.b < 120) ++yellow;
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
        }
    EXPECT_GT(yellow, 500);   // the particle (and the coin)
    EXPECT_GT(red, 6 * kW);   // a 0.3 wide line across the view
}

TEST_F(RenderTest, GaugeBandFillsFromTheRightEdgeUpwards) {
    GameObject& canvas = CanvasRoot();
    Sprites& sprites = engine_.System<Sprites>();
    GameObject& panel = Rect("Panel", canvas.transform(), {0, 0}, {1000, 1000});
    auto& bg = panel.AddComponent<Image>();
    bg.sprite = sprites.Get("panel");
    bg.type = Image::Type::Sliced;
    bg.color = Rgb(0x26324A);
    // A quarter dial whose centre is the bottom-left corner of a 600 × 600 rectangle.
    GameObject& dialObj = Rect("Dial", panel.transform(), {0, 0}, {600, 600});
    auto& dial = dialObj.AddComponent<Image>();
    dial.sprite = sprites.Get("gauge_dial");
    auto& band = Rect("Band", panel.transform(), {0, 0}, {600, 600}).AddComponent<Image>();
    band.sprite = sprites.Get("gauge_band");
    band.color = Rgb(0x4CD964);
    band.type = Image::Type::Filled;
    band.fillMethod = Image::FillMethod::Radial90;
    band.fillOrigin = Image::kBottomLeft;
    band.fillClockwise = false;
    band.fillAmount = 0.5f;
    GameObject& needleObj = Rect("Needle", panel.transform(), {-300, -300}, {40, 520});
    auto& nrt = *needleObj.GetComponent<RectTransform>();
    nrt.pivot = {0.5f, 0.08f};
    nrt.SetRotation(-30.0f);
    needleObj.AddComponent<Image>().sprite = sprites.Get("needle");
    // Icons along the top, tinted white.
    const char* icons[] = {"coin", "chest", "star", "lock", "trophy", "gift", "map", "cart"};
    for (int i = 0; i < 8; ++i) {
        auto& im = Rect(icons[i], canvas.transform(), {-420.0f + 120.0f * static_cast<float>(i), 800}, {100, 100}).AddComponent<Image>();
        im.sprite = sprites.Get(icons[i]);
        im.preserveAspect = true;
    }
    auto& button = Rect("Play", canvas.transform(), {0, -700}, {500, 160}).AddComponent<Image>();
    button.sprite = sprites.Get("pill");
    button.type = Image::Type::Sliced;
    button.color = Rgb(0xFFB020);
    auto& label = Rect("PlayLabel", button.transform(), {0, 0}, {480, 140}).AddComponent<Text>("PLAY");
    label.fontSize = 90;
    label.bold = true;
    label.shadow = true;
    Draw("gauge");

    // The band's fill covers the angles 0..45 degrees from the rectangle's bottom-left corner:
    // a point at 20 degrees on the band is green, one at 70 degrees is not.
    const glm::vec2 corner(-300, -300);
    auto onBand = [&](float deg) {
        const float r = 0.85f * 600.0f;  // on the band, inside the tick marks
        const glm::vec2 c = corner + r * glm::vec2(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
        return At(static_cast<int>(kW / 2 + c.x / 2), static_cast<int>(kH / 2 - c.y / 2));
    };
    const Rgb8 in = onBand(20.0f), out = onBand(70.0f);
    EXPECT_GT(in.g, 150) << "no green at 20 degrees";
    EXPECT_GT(in.g, in.r + 50);
    EXPECT_LT(out.g, out.r + 50) << "green at 70 degrees";
}

// A picture is painted when it is first drawn, not before; pictures defined after the first frame land
// in a texture grown to hold them, beside the ones already shown; one drawn anew under its name shows anew.
TEST_F(RenderTest, PicturesArePaintedWhenFirstDrawnAndKeptAsTheAtlasGrows) {
    Sprites& sprites = engine_.System<Sprites>();
    int painted = 0;
    auto solid = [&painted](int w, int h, uint32_t rgb, bool count) {
        return [&painted, w, h, rgb, count] {
            if (count) ++painted;
            std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            for (size_t i = 0; i < px.size(); i += 4) {
                px[i] = static_cast<uint8_t>(rgb >> 16);
                px[i + 1] = static_cast<uint8_t>(rgb >> 8);
                px[i + 2] = static_cast<uint8_t>(rgb);
                px[i + 3] = 255;
            }
            return px;
        };
    };
    const Sprite first = sprites.DefineLazyImage("test_first", 64, 64, solid(64, 64, 0x00FF00, true));
    ASSERT_TRUE(first);
    EXPECT_EQ(painted, 0);
    GameObject& canvas = CanvasRoot();
    auto& a = Rect("A", canvas.transform(), {-200, 0}, {200, 200}).AddComponent<Image>();
    a.sprite = first;
    Draw("lazy_first");
    EXPECT_EQ(painted, 1);
    const int ax = kW / 2 - 100, bx = kW / 2 + 100, y = kH / 2;
    EXPECT_GT(At(ax, y).g, 200);
    EXPECT_LT(At(ax, y).r, 60);

    // Rows well past what the texture held at the first frame.
    const int rowsBefore = sprites.usedHeight();
    Sprite last;
    for (int i = 0; i < 24; ++i)
        last = sprites.DefineLazyImage("test_filler_" + std::to_string(i), 256, 256, solid(256, 256, i == 23 ? 0x0000FF : 0x808080, false));
    ASSERT_TRUE(last);
    ASSERT_GT(sprites.usedHeight(), rowsBefore + 512);
    auto& b = Rect("B", canvas.transform(), {200, 0}, {200, 200}).AddComponent<Image>();
    b.sprite = last;
    Draw("lazy_grown");
    EXPECT_GT(At(ax, y).g, 200) << "the first picture is lost when the texture grows";
    EXPECT_LT(At(ax, y).b, 60);
    EXPECT_GT(At(bx, y).b, 200);
    EXPECT_LT(At(bx, y).g, 60);

    // The same name and size again, in another colour: the handle stays, the picture changes.
    EXPECT_EQ(sprites.DefineLazyImage("test_first", 64, 64, solid(64, 64, 0xFF0000, true)), first);
    Draw("lazy_redrawn");
    EXPECT_EQ(painted, 2);
    EXPECT_GT(At(ax, y).r, 200);
    EXPECT_LT(At(ax, y).g, 60);
}

TEST_F(RenderTest, TextKeepsToItsAlignmentInsideTheRectangle) {
    GameObject& canvas = CanvasRoot();
    struct Case {
        TextAlign align;
        float y;  // canvas units from the centre
    };
    const Case cases[] = {{TextAlign::Left, 600}, {TextAlign::Center, 200}, {TextAlign::Right, -200}};
    for (const Case& c : cases) {
        auto& t = Rect("T", canvas.transform(), {0, c.y}, {1000, 160}).AddComponent<Text>("MMM");
        t.fontSize = 120;
        t.color = Rgb(0xFF0000);
        t.alignment = c.align;
    }
    // A name field with its text and caret, under the labels.
    GameObject& fieldObj = Rect("Name", canvas.transform(), {0, -600}, {700, 140});
    auto& bg = fieldObj.AddComponent<Image>();
    bg.sprite = engine_.System<Sprites>().Get("panel_small");
    bg.type = Image::Type::Sliced;
    auto& field = fieldObj.AddComponent<InputField>();
    field.SetText("Zoë");
    field.Focus();
    Draw("align");
    int dark = 0;  // the field's text and caret on its white background
    for (int y = kH / 2 + 280; y < kH / 2 + 320; ++y)
        for (int x = 100; x < 440; ++x)
            if (At(x, y).r < 120) ++dark;
    EXPECT_GT(dark, 150);
    // Red pixels in each row, by third of the rectangle (x from 20 to 520 on screen).
    auto thirds = [&](float cy) {
        std::array<int, 3> n{};
        const int y = static_cast<int>(kH / 2 - cy / 2);
        for (int dy = -20; dy <= 20; ++dy)
            for (int x = 20; x < 520; ++x) {
                const Rgb8 p = At(x, y + dy);
                if (p.r > 200 && p.g < 80) ++n[static_cast<size_t>((x - 20) * 3 / 500)];
            }
        return n;
    };
    const auto left = thirds(600), centre = thirds(200), right = thirds(-200);
    EXPECT_GT(left[0], 100);
    EXPECT_EQ(left[2], 0);
    EXPECT_GT(centre[1], 100);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[2], 0);
    EXPECT_GT(right[2], 100);
    EXPECT_EQ(right[0], 0);
}

TEST_F(RenderTest, ShadersCompileAsOpenGlEs3) {
    ::setenv("GF_GLSL", "es", 1);
    Renderer es(engine_);
    const bool ok = es.Init();
    ASSERT_TRUE(ok) << "a shader uses something OpenGL ES 3.0 lacks";
    LookAtOrigin();
    Mesh("Cube", MeshShape::Box, Colors::Red, {0, 0, 0});
    // Water's program is built when water is first drawn.
    GameObject& pool = Mesh("Pool", MeshShape::Box, Rgb(0x2a7fd4), {0, -1.2f, 0}, {6.0f, 0.1f, 6.0f});
    pool.GetComponent<MeshRenderer>()->material.water = true;
    engine_.Frame(1.0 / 30);
    gl_->Bind();
    ::testing::internal::CaptureStderr();
    es.Render(kW, kH);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ::unsetenv("GF_GLSL");
    EXPECT_EQ(log.find("does not"), std::string::npos) << log;
    pixels_ = es.ReadPixels(kW, kH);
    EXPECT_GT(At(kW / 2, kH / 2).r, 150);
}

}  // namespace
}  // namespace gf
