#include "platform/render/screen_labels.h"

#include "platform/camera/main_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/font.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

constexpr float kMargin = 6.0f;        // pixels between a label and the screen's edge or another label
constexpr float kLargePiece = 0.25f;   // overlay pictures over this share of the screen are backdrops

ScreenBox Grown(const ScreenBox& b, float by) { return {b.min - glm::vec2(by), b.max + glm::vec2(by)}; }

// Moves a box of the given size, centred at `c`, the least way into `area`.
glm::vec2 ClampCentre(glm::vec2 c, glm::vec2 half, const ScreenBox& area) {
    const glm::vec2 lo = area.min + half, hi = area.max - half;
    return {lo.x > hi.x ? (area.min.x + area.max.x) * 0.5f : std::clamp(c.x, lo.x, hi.x),
            lo.y > hi.y ? (area.min.y + area.max.y) * 0.5f : std::clamp(c.y, lo.y, hi.y)};
}

} // namespace

Text* ScreenLabel::text() const { return GetComponent<Text>(); }

SpriteRenderer* ScreenLabel::flag() const {
    Transform* child = transform().firstChild();
    if (!child || !child->gameObject().activeSelf()) return nullptr;
    auto* sr = child->gameObject().GetComponent<SpriteRenderer>();
    return sr && sr->enabled() && sr->sprite ? sr : nullptr;
}

void ScreenLabel::OnEnable() {
    auto& all = engine().System<ScreenLabels>().labels_;
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void ScreenLabel::OnDisable() {
    visible = false;
    auto& all = engine().System<ScreenLabels>().labels_;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ScreenLabels::AfterLateUpdate() {
    if (placing) Place();
}

void ScreenLabels::GatherKeepOut(Transform& t, const ScreenBox& screen) {
    GameObject& obj = t.gameObject();
    if (!obj.activeSelf() || obj.destroyed()) return;
    if (auto* rt = obj.GetComponent<RectTransform>()) {
        FontAtlas& font = engine_.System<Fonts>().atlas;
        const float screenArea = (screen.max.x - screen.min.x) * (screen.max.y - screen.min.y);
        ScreenBox b;
        if (rt->keepLabelsOut) {
            b = RectOnScreen(*rt);
        } else if (auto* tx = obj.GetComponent<Text>(); tx && tx->enabled()) {
            b = TextOnScreen(*tx, font);
        } else if (obj.GetComponent<Button>() || obj.GetComponent<InputField>()) {
            b = RectOnScreen(*rt);
        } else if (auto* img = obj.GetComponent<Image>(); img && img->enabled() && img->color.a > 0.05f) {
            b = RectOnScreen(*rt);
            const glm::vec2 s = b.max - b.min;
            if (s.x * s.y > screenArea * kLargePiece) b = {};
        }
        if (!b.empty()) keepOut_.push_back(b);
    }
    for (Transform* child : t.children()) GatherKeepOut(*child, screen);
}

bool ScreenLabels::Free(const ScreenBox& b, size_t placedCount) const {
    for (const ScreenBox& k : keepOut_)
        if (b.Overlaps(k)) return false;
    for (size_t i = 0; i < placedCount; ++i)
        if (order_[i]->visible && b.Overlaps(Grown(order_[i]->box, kMargin))) return false;
    return true;
}

void ScreenLabels::PlaceOne(ScreenLabel& label, const ScreenBox& safe, size_t placedCount) {
    label.visible = false;
    Text* text = label.text();
    if (!text || text->text.empty()) return;
    const Overlay& overlay = engine_.System<Overlay>();
    const glm::vec2 screen(overlay.screenSize);
    const MainCamera& cam = engine_.System<MainCamera>();
    const float aspect = screen.x / screen.y;
    const CameraState& cs = cam.state;
    const glm::vec3 fwd = cs.rotation * glm::vec3(0, 0, 1), up = cs.rotation * glm::vec3(0, 1, 0);
    const glm::mat4 viewProj = cam.Projection(aspect) * glm::lookAtLH(cs.position, cs.position + fwd, up);
    const glm::vec3 at = label.transform().position();
    const float depth = glm::dot(at - cs.position, fwd);
    if (depth <= cs.nearClip) return;
    const glm::vec4 clip = viewProj * glm::vec4(at, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec2 anchor{(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y};

    // Pixels per world unit at the label's distance, held between the least and the largest size.
    const float ppu = screen.y * 0.5f / std::tan(glm::radians(cam.VerticalFov(aspect)) * 0.5f) / depth;
    const float em = text->fontSize / 100.0f;
    const float unit = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
    const float k = std::clamp(em * ppu, label.minEm * unit, label.maxEm * unit) / em;

    FontAtlas& font = engine_.System<Fonts>().atlas;
    font.ShortenToFit(text->text, text->bold, label.maxWidth * screen.x / k / em, label.shown);
    const glm::vec2 block(font.Measure(label.shown, text->bold) * em, font.lineHeight() * em);
    // The label's extent in its own units around its point (y up): the text centred, the flag above.
    glm::vec2 lo = -block * 0.5f, hi = block * 0.5f;
    if (const SpriteRenderer* f = label.flag()) {
        glm::vec2 size = f->size;
        if (size.y <= 0.0f) size.y = size.x / std::max(f->sprite.aspect(), 0.01f);
        const glm::vec2 p(f->transform().localPosition());
        lo = glm::min(lo, p - f->pivot * size);
        hi = glm::max(hi, p + (glm::vec2(1.0f) - f->pivot) * size);
    }
    // On screen, y grows downwards.
    const glm::vec2 half = (hi - lo) * 0.5f * k;
    const glm::vec2 offset((lo.x + hi.x) * 0.5f * k, -(lo.y + hi.y) * 0.5f * k);  // box centre from the point
    const glm::vec2 want = anchor + offset;
    const float stepY = half.y * 2.0f + kMargin, stepX = half.x + kMargin;
    auto boxAt = [&](glm::vec2 c) { return ScreenBox{c - half, c + half}; };

    // A label whose point is off screen is pushed in to the nearest edge first.
    const glm::vec2 base = ClampCentre(want, half, safe);
    glm::vec2 best = base;
    // The nearest free place in rings around the wanted one: up first (labels hang above what they
    // name), then down, then to the sides.
    static constexpr glm::vec2 kWays[8] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    bool found = Free(boxAt(best), placedCount);
    for (int ring = 1; !found && ring <= 14; ++ring)
        for (const glm::vec2 w : kWays) {
            const glm::vec2 c = ClampCentre(base + w * glm::vec2(stepX, stepY) * static_cast<float>(ring), half, safe);
            if (Free(boxAt(c), placedCount)) {
                best = c;
                found = true;
                break;
            }
        }
    label.visible = true;
    label.box = boxAt(best);
    label.centre = best - offset;
    label.pixelsPerUnit = k;
}

void ScreenLabels::Place() {
    keepOut_.clear();
    for (ScreenLabel* l : labels_) l->visible = false;
    const Overlay& overlay = engine_.System<Overlay>();
    // Labels give way to a panel over the play view.
    if (overlay.CoverShown() || labels_.empty()) return;
    const glm::vec2 screen(overlay.screenSize);
    const ScreenBox full{{0.0f, 0.0f}, screen};
    // The overlay's canvases sit at the scene's root; only drawn ones keep labels off them.
    for (GameObject* root : engine_.scene().roots()) {
        if (!root->activeSelf()) continue;
        auto* canvas = root->GetComponent<Canvas>();
        if (canvas && canvas->enabled() && !(canvas->hud && overlay.CoverShown())) GatherKeepOut(root->transform(), full);
    }
    const glm::vec4 in = glm::max(overlay.safeInsets, glm::vec4(0.0f));
    const ScreenBox safe{{in.x + kMargin, in.y + kMargin}, {screen.x - in.z - kMargin, screen.y - in.w - kMargin}};
    order_.assign(labels_.begin(), labels_.end());
    // Highest priority first, ties as they came, sorted in place: a sort's buffer would be an allocation.
    for (size_t i = 1; i < order_.size(); ++i)
        for (size_t j = i; j > 0 && order_[j]->priority > order_[j - 1]->priority; --j) std::swap(order_[j], order_[j - 1]);
    for (size_t i = 0; i < order_.size(); ++i) PlaceOne(*order_[i], safe, i);
}

}  // namespace gf
