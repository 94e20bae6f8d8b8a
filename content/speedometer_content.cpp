/*
 * Builds the driving gauge and its PERFECT! callout from a JSON look and returns the Speedometer
 * wired to them. ReadLook lays the file's values over GaugeLook's defaults; Build then creates the
 * objects back to front and hands pointers to them to Speedometer and ShiftFeedback. The band
 * pictures are painted in code in white and grey when first drawn, and each Image's colour tints
 * them. The dial's centre is the gauge's bottom-left corner, so the pictures, the fill origin, the
 * pivots and the label positions must all agree on that corner.
 */
#include "content/speedometer_content.h"

#include "content/content_reader.h"
#include "driving/shift_feedback.h"
#include "driving/speedometer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite.h"
#include "platform/storage/asset_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gf {

namespace {

// What position is measured from depends on the label: the dial's centre for speed and gear, the
// screen anchor for the callout.
struct TextLook {
    std::string text;
    glm::vec2 position{0.0f};
    float fontSize = 64.0f;
    Color color = Colors::White;
};

// The defaults describe a complete gauge, so a file need only give what it changes. In the burst's
// speed, size and lifetime, x is the lowest and y the highest value of a random range.
struct GaugeLook {
    int sortingOrder = 5;
    glm::vec2 anchor{0.5f, 0.0f};
    glm::vec2 position{-250.0f, 150.0f};
    glm::vec2 size{500.0f, 500.0f};
    Color greenColor = Rgb(0x8CF5A0);
    float greenOutline = 0.28f;  // brightness of the rim, 0..1 of the band colour
    Color redColor = Rgb(0xB3122E);
    float redStripe = 0.55f;     // brightness of the darker stripes
    float redStripeWidth = 9.0f; // pixels of the 256-pixel picture
    Color yellowColor = Rgb(0xFFD23F);
    glm::vec2 needleSize{34.0f, 430.0f};
    Color needleColor = Colors::White;
    int burstCount = 18;
    glm::vec2 burstSpeed{260.0f, 520.0f};
    glm::vec2 burstSize{18.0f, 34.0f};
    glm::vec2 burstLifetime{0.25f, 0.45f};
    TextLook speed{"", {190.0f, 60.0f}, 64.0f, Colors::White};
    TextLook gear{"", {190.0f, 165.0f}, 110.0f, Colors::White};
    TextLook perfect{"PERFECT!", {0.0f, 0.0f}, 150.0f, Rgb(0x8CF5A0)};
    glm::vec2 perfectAnchor{0.5f, 0.64f};  // of the screen's safe area
};

using content::Entry;
using content::AtLeast;
using content::Between;
using content::Positive;

// Takes the look by value: the caller passes the defaults in, and a field the file lacks keeps its
// own default.
TextLook ReadText(const Entry& j, const char* key, TextLook t) {
    if (!j.Has(key)) return t;
    const Entry o = j.Child(key);
    t.text = o.Text("text", t.text);
    t.position = o.Vec2("position", t.position);
    t.fontSize = o.Number("fontSize", t.fontSize, Positive());
    t.color = o.ColorAt("color", t.color);
    return t;
}

GaugeLook ReadLook(const Entry& j) {
    GaugeLook g;
    g.sortingOrder = j.Child("canvas").Int("sortingOrder", g.sortingOrder);
    const Entry gauge = j.Child("gauge");
    g.anchor = gauge.Vec2("anchor", g.anchor, Between(0.0, 1.0));
    g.position = gauge.Vec2("position", g.position);
    g.size = gauge.Vec2("size", g.size, Positive());
    const Entry bands = j.Child("bands");
    const Entry green = bands.Child("green"), red = bands.Child("red");
    g.greenColor = green.ColorAt("color", g.greenColor);
    g.greenOutline = green.Number("outline", g.greenOutline, Between(0.0, 1.0));
    g.redColor = red.ColorAt("color", g.redColor);
    g.redStripe = red.Number("stripe", g.redStripe, Between(0.0, 1.0));
    g.redStripeWidth = red.Number("stripeWidth", g.redStripeWidth, Positive());
    g.yellowColor = j.ColorAt("yellowColor", g.yellowColor);
    const Entry needle = j.Child("needle");
    g.needleSize = needle.Vec2("size", g.needleSize, Positive());
    g.needleColor = needle.ColorAt("color", g.needleColor);
    const Entry burst = j.Child("burst");
    g.burstCount = burst.Int("count", g.burstCount, Between(0, 1000));
    g.burstSpeed = burst.Vec2("speed", g.burstSpeed, AtLeast(0.0));
    g.burstSize = burst.Vec2("size", g.burstSize, Positive());
    g.burstLifetime = burst.Vec2("lifetime", g.burstLifetime, Positive());
    g.speed = ReadText(j, "speedText", g.speed);
    g.gear = ReadText(j, "gearText", g.gear);
    g.perfect = ReadText(j, "perfectText", g.perfect);
    // The anchor is read apart from ReadText because only this label has one; the other two hang
    // from the dial's centre.
    g.perfectAnchor = j.Child("perfectText").Vec2("anchor", g.perfectAnchor, Between(0.0, 1.0));
    return g;
}

// ---- band pictures

constexpr int kBandPixels = 256;
// Radii in picture pixels from the bottom-left corner. On the default 500-unit gauge one pixel is
// about 1.95 units, so the ring runs from about 336 to 480 units.
constexpr float kBandInner = 172.0f, kBandOuter = 246.0f;  // the dial's band ring
constexpr float kMarkerInner = 132.0f, kMarkerOuter = 255.0f;  // the wide wedge over the green band

// Coverage of a quarter annulus at a pixel centre, with a soft edge `soft` pixels wide.
float AnnulusCoverage(float radius, float inner, float outer, float soft) {
    // Distance to the nearer rim, positive inside the ring. The ramp is centred on the rim: with
    // inner 132 and soft 6, radius 129 gives 0, 132 gives 0.5 and 135 gives 1.
    const float inside = std::min(radius - inner, outer - radius);
    return std::clamp(inside / soft + 0.5f, 0.0f, 1.0f);
}

// A plain white quarter annulus around the dial's centre (the bottom-left corner).
std::vector<uint8_t> DrawAnnulus(float inner, float outer, float soft) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kBandPixels) * kBandPixels * 4, 0);
    for (int y = 0; y < kBandPixels; ++y)
        for (int x = 0; x < kBandPixels; ++x) {
            // Sampled at pixel centres with y flipped, since the first row is the top one: row 0
            // lies 255.5 above the dial's centre and row 255 lies 0.5 above it.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(kBandPixels - y) - 0.5f;
            const float cover = AnnulusCoverage(std::sqrt(px * px + py * py), inner, outer, soft);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kBandPixels + static_cast<size_t>(x)) * 4];
            // White everywhere, even at zero coverage: the alpha alone carries the shape and the
            // Image's colour supplies the tint.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(255.0f * cover));
        }
    return rgba;
}

// The name is the key: once it is defined, the existing picture is returned and the radii passed
// are ignored, so another shape needs another name.
Sprite AnnulusSprite(Sprites& sprites, const char* name, float inner, float outer, float soft) {
    if (sprites.Has(name)) return sprites.Get(name);
    // Painted when first drawn: no copy of its pixels is kept beside the texture's.
    return sprites.DefineLazyImage(name, kBandPixels, kBandPixels, [=] { return DrawAnnulus(inner, outer, soft); });
}

// Coverage of the quarter annulus at a pixel centre, with a one-pixel soft edge.
float RingCoverage(float radius) {
    // The same ramp as AnnulusCoverage with a soft edge of 1: radius 171.5 gives 0, 172 gives 0.5
    // and 172.5 gives 1.
    const float inside = std::min(radius - kBandInner, kBandOuter - radius);
    return std::clamp(inside + 0.5f, 0.0f, 1.0f);
}

// Paints brightness only, hatched stripes or a plain ring with darker rims; the hue comes from the
// Image that shows it.
std::vector<uint8_t> DrawBand(const GaugeLook& look, bool hatched) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kBandPixels) * kBandPixels * 4, 0);
    for (int y = 0; y < kBandPixels; ++y)
        for (int x = 0; x < kBandPixels; ++x) {
            // The dial's centre is the bottom-left corner; rows run top first.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(kBandPixels - y) - 0.5f;
            const float r = std::sqrt(px * px + py * py);
            const float cover = RingCoverage(r);
            // The buffer starts zeroed, so a skipped pixel stays fully transparent.
            if (cover <= 0.0f) continue;
            float shade = 1.0f;
            if (hatched) {
                // Stripes across the ring, so the red band reads as a pattern in any colour vision.
                const float along = (px - py) / std::sqrt(2.0f);
                // One light and one dark stripe make a period. At width 9, a distance of 5 is
                // light, 12 is dark and 20 wraps to 2, light again. The abs mirrors the pattern,
                // so the middle light stripe is twice as wide. The width must be above 0, or fmod
                // has no valid result.
                const bool dark = std::fmod(std::abs(along), 2.0f * look.redStripeWidth) >= look.redStripeWidth;
                shade = dark ? look.redStripe : 1.0f;
            } else {
                // The rim shade covers 5 pixels at either edge, which leaves radii 177 to 241 of
                // the ring at full brightness.
                const float edge = std::min(r - kBandInner, kBandOuter - r);
                shade = edge < 5.0f ? look.greenOutline : 1.0f;
            }
            // The shade must lie in 0..1 to fit a byte, the range ReadLook asks for; the default
            // outline of 0.28 becomes 71.
            const auto v = static_cast<uint8_t>(std::lround(255.0f * shade));
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kBandPixels + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = static_cast<uint8_t>(std::lround(255.0f * cover));
        }
    return rgba;
}

// The painter holds its own copy of the look, because it may run after the caller's look is gone.
// As with AnnulusSprite, a name already defined keeps its first picture.
Sprite BandSprite(Sprites& sprites, const char* name, const GaugeLook& look, bool hatched) {
    if (sprites.Has(name)) return sprites.Get(name);
    return sprites.DefineLazyImage(name, kBandPixels, kBandPixels, [look, hatched] { return DrawBand(look, hatched); });
}

// ---- objects

RectTransform& AddRect(GameObject& obj, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& rect = obj.AddComponent<RectTransform>();
    rect.SetAnchor(anchor);
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

// The band starts with a fill of 0 and so shows nothing until its fill amount is raised. The order
// of the calls matters, since a later band covers an earlier one.
Image& AddBand(Engine& engine, Transform& parent, const char* name, Sprite sprite, Color color) {
    // (All bands share the dial's rectangle and centre.)
    GameObject& obj = engine.scene().CreateObject(name, &parent);
    obj.AddComponent<RectTransform>().Stretch();
    auto& image = obj.AddComponent<Image>();
    image.sprite = sprite;
    image.color = color;
    image.raycastTarget = false;
    // Fills from the 90° end back towards the needle's rest: fill f covers the last f of the sweep.
    image.type = Image::Type::Filled;
    // The fill turns about the same corner the pictures are drawn around; a fill of 0.25 shows the
    // last 22.5° of the 90° sweep.
    image.fillMethod = Image::FillMethod::Radial90;
    image.fillOrigin = Image::kBottomLeft;
    image.fillClockwise = false;
    image.fillAmount = 0.0f;
    return image;
}

// The box is 1.4 times the font size high, so 64 gives 89.6 units and leaves room around the line.
Text& AddLabel(Engine& engine, Transform& parent, const char* name, const TextLook& look, bool bold) {
    GameObject& obj = engine.scene().CreateObject(name, &parent);
    // Positions are from the dial's centre, the gauge's bottom-left corner.
    AddRect(obj, {0.0f, 0.0f}, look.position, {420.0f, look.fontSize * 1.4f});
    auto& text = obj.AddComponent<Text>(look.text);
    text.fontSize = look.fontSize;
    text.color = look.color;
    text.bold = bold;
    text.outlineWidth = 0.08f;
    return text;
}

// Sits on the dial's centre, so the particles fly out from the hub.
ParticleSystem& AddBurst(Engine& engine, Transform& parent, const GaugeLook& look) {
    GameObject& obj = engine.scene().CreateObject("CircleEFX", &parent);
    AddRect(obj, {0.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 10.0f});
    auto& ps = obj.AddComponent<ParticleSystem>();
    ps.main.duration = 0.5f;
    ps.main.startLifetime = Range(look.burstLifetime.x, look.burstLifetime.y);
    ps.main.startSpeed = Range(look.burstSpeed.x, look.burstSpeed.y);
    ps.main.startSize = Range(look.burstSize.x, look.burstSize.y);
    ps.main.drag = 3.0f;
    ps.main.useUnscaledTime = true;  // a shift that opens the first training still shows its burst
    // With no steady rate, the particles come only from the single burst at time 0.
    ps.emission.rateOverTime = 0.0f;
    ps.emission.bursts.push_back({0.0f, look.burstCount});
    ps.shape.shape = ParticleSystem::EmitShape::Circle;
    ps.shape.radius = 8.0f;
    // White with zero alpha: particles fade out as they shrink to 0.3, without changing hue.
    ps.overLifetime.endColor = Color(1, 1, 1, 0);
    ps.overLifetime.endSize = 0.3f;
    ps.renderer.additive = true;
    return ps;
}

// The empty track path means the animator's own object, so bands, needle and labels scale
// together. The root's pivot is the dial's centre, which stays in place while a 500-unit gauge
// grows to 560 at 0.12 s. The last key returns to 1, so no scale is left over.
void AddPerfectClip(Animator& animator) {
    // "perfect": the gauge pops.
    AnimClip clip;
    clip.name = "perfect";
    clip.length = 0.35f;
    clip.tracks.push_back({"", AnimProperty::LocalScale,
                           {{0.0f, {1, 1, 1, 0}, Ease::OutQuad}, {0.12f, {1.12f, 1.12f, 1, 0}, Ease::InOutQuad},
                            {0.35f, {1, 1, 1, 0}}}});
    animator.clips.push_back(std::move(clip));
}

// PERFECT! over the road, above the car, big and short: it pops up, holds and fades.
Animator& BuildCallout(Engine& engine, Transform& canvas, const GaugeLook& look) {
    // The animator goes on this holder, which stays active, while only the label below is switched
    // off; an animator on the label would be switched off with it.
    GameObject& holder = engine.scene().CreateObject("ShiftCallout", &canvas);
    auto& rect = AddRect(holder, look.perfectAnchor, look.perfect.position, {1000.0f, look.perfect.fontSize * 1.5f});
    rect.safeArea = true;
    GameObject& labelObj = engine.scene().CreateObject("PerfectLabel", &holder.transform());
    labelObj.AddComponent<RectTransform>().Stretch();
    auto& label = labelObj.AddComponent<Text>(look.perfect.text);
    label.fontSize = look.perfect.fontSize;
    label.color = look.perfect.color;
    label.bold = true;
    label.outlineWidth = 0.1f;
    label.outlineColor = Rgb(0x17402A);
    label.shadow = true;
    label.autoSize = true;
    // Hidden until the clip's Active track turns it on.
    labelObj.SetActive(false);
    auto& animator = holder.AddComponent<Animator>();
    animator.useUnscaledTime = true;  // a shift that opens the first tutorial still calls out
    AnimClip clip;
    clip.name = "perfect";
    clip.length = 0.9f;
    // Tracks find the label by its object name, so a rename must be made in all three. This one
    // shows the label at 0 and hides it again at 0.9 s, the clip's end.
    clip.tracks.push_back({"PerfectLabel", AnimProperty::Active, {{0.0f, {1, 0, 0, 0}}, {0.9f, {0, 0, 0, 0}}}});
    clip.tracks.push_back({"PerfectLabel", AnimProperty::LocalScale,
                           {{0.0f, {0.4f, 0.4f, 1, 0}, Ease::OutBack}, {0.22f, {1, 1, 1, 0}}, {0.9f, {1.08f, 1.08f, 1, 0}}}});
    // Full alpha until 0.6 s, then a fade over 0.3 s. The key at 0 also restores the alpha that an
    // earlier run left at zero.
    clip.tracks.push_back({"PerfectLabel", AnimProperty::Alpha,
                           {{0.0f, {1, 0, 0, 0}}, {0.6f, {1, 0, 0, 0}}, {0.9f, {0, 0, 0, 0}}}});
    animator.clips.push_back(std::move(clip));
    return animator;
}

Speedometer& Build(Engine& engine, const GaugeLook& look) {
    Sprites& sprites = engine.System<Sprites>();
    GameObject& canvasObj = engine.scene().CreateObject("DrivingCanvas");
    auto& canvas = canvasObj.AddComponent<Canvas>();
    canvas.sortingOrder = look.sortingOrder;
    canvas.hud = true;

    // Built before the gauge, because ShiftFeedback takes its pointer. It hangs from the canvas,
    // not the gauge, so the gauge's pop does not scale it and an inactive gauge does not hide it.
    Animator* callout = &BuildCallout(engine, canvasObj.transform(), look);
    // Built inactive: the gauge wakes hidden and only the car's start shows it.
    Template gauge{"Speedometer", [&](GameObject& root) {
        // A pivot of (0, 0) makes the position that of the dial's centre. With the defaults it
        // lies 250 left of the anchor and 150 above it, so the 500-unit gauge is centred across
        // the anchor.
        AddRect(root, look.anchor, look.position, look.size).pivot = {0.0f, 0.0f};
        Transform& t = root.transform();

        GameObject& dial = engine.scene().CreateObject("Dial", &t);
        dial.AddComponent<RectTransform>().Stretch();
        auto& dialImage = dial.AddComponent<Image>();
        dialImage.sprite = sprites.Get("gauge_dial");
        dialImage.raycastTarget = false;

        // A wide, soft wedge from near the hub to the rim marks the green band from afar.
        Image& marker = AddBand(engine, t, "GreenMarker", AnnulusSprite(sprites, "gauge_marker", kMarkerInner, kMarkerOuter, 6.0f),
                                look.greenColor);
        // Replaces whatever alpha the green colour had, so the wedge stays fainter than the band
        // that shares its colour.
        marker.color.a = 0.35f;
        // The green band lies beneath the red one: only the strip before the red band shows.
        Image& green = AddBand(engine, t, "GreenLine", BandSprite(sprites, kGreenBandSprite, look, false), look.greenColor);
        Image& red = AddBand(engine, t, "RedLine", BandSprite(sprites, kRedBandSprite, look, true), look.redColor);
        GameObject& flashObj = engine.scene().CreateObject("Flash", &t);
        flashObj.AddComponent<RectTransform>().Stretch();
        auto& flash = flashObj.AddComponent<Image>();
        flash.sprite = AnnulusSprite(sprites, "gauge_flash", 120.0f, 255.0f, 24.0f);
        // Starts fully transparent; ShiftFeedback receives the image below.
        flash.color = Color(1.0f, 1.0f, 1.0f, 0.0f);
        flash.raycastTarget = false;

        GameObject& arrow = engine.scene().CreateObject("Arrow", &t);
        auto& arrowRect = AddRect(arrow, {0.0f, 0.0f}, {0.0f, 0.0f}, look.needleSize);
        // The needle turns about a point 8% up its length, placed on the dial's centre. Of the
        // default 430 units, 34.4 lie behind the centre and 395.6 reach out, about pixel 203 of
        // the band picture, inside the ring.
        arrowRect.pivot = {0.5f, 0.08f};
        auto& needle = arrow.AddComponent<Image>();
        needle.sprite = sprites.Get("needle");
        needle.color = look.needleColor;
        needle.raycastTarget = false;
        GameObject& tip = engine.scene().CreateObject("Tip", &arrow.transform());
        // A child of the needle, so it turns with it. It lies half the needle's width below the
        // end: by default 17 units in, 378.6 from the dial's centre.
        auto& tipRect = AddRect(tip, {0.5f, 1.0f}, {0.0f, -look.needleSize.x * 0.5f}, {4.0f, 4.0f});

        // Created after the needle, so that it covers the needle's turning point.
        GameObject& hub = engine.scene().CreateObject("Hub", &t);
        AddRect(hub, {0.0f, 0.0f}, {0.0f, 0.0f}, {64.0f, 64.0f});
        auto& hubImage = hub.AddComponent<Image>();
        hubImage.sprite = sprites.Get("circle");
        hubImage.color = Rgb(0x24263A);
        hubImage.raycastTarget = false;

        Text& speed = AddLabel(engine, t, "Speed", look.speed, false);
        Text& gear = AddLabel(engine, t, "Gear", look.gear, true);
        ParticleSystem& burst = AddBurst(engine, t, look);

        auto& animator = root.AddComponent<Animator>();
        AddPerfectClip(animator);

        // Added once the children exist, since its fields point straight at them; a part taken out
        // above must be taken out here too.
        auto& gaugeComponent = root.AddComponent<Speedometer>();
        gaugeComponent.greenLine = &green;
        gaugeComponent.redLine = &red;
        gaugeComponent.yellowColor = look.yellowColor;
        gaugeComponent.arrowRotate = &arrowRect;
        gaugeComponent.arrowChildRect = &tipRect;
        gaugeComponent.circleEFX = &burst;
        gaugeComponent.milesPerHourTMP = &speed;
        gaugeComponent.gearTMP = &gear;

        auto& feedback = root.AddComponent<ShiftFeedback>();
        feedback.greenMarker = &marker;
        feedback.needle = &needle;
        feedback.flash = &flash;
        feedback.callout = callout;
        feedback.needleColor = look.needleColor;
    }, false};
    // The builder refers to Build's locals, look and callout among them, so the template cannot be
    // kept for use after Build returns.
    GameObject& obj = engine.scene().Instantiate(gauge, &canvasObj.transform());
    // Dereferenced without a check, because the builder puts a Speedometer on the root in every
    // case.
    return *obj.GetComponent<Speedometer>();
}

} // namespace

std::string SpeedometerAssetPath() { return AssetFolder::File("speedometer.json"); }

Speedometer& BuildSpeedometer(Engine& engine, const std::string& path) {
    content::Source file(path);
    // The look is a temporary that ends with this statement, which is why the band painters copy
    // what they need.
    return Build(engine, ReadLook(file.Root()));
}

Speedometer& BuildSpeedometer(Engine& engine) { return BuildSpeedometer(engine, SpeedometerAssetPath()); }

} // namespace gf
