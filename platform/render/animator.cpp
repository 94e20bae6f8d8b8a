/*
 * Plays keyed clips on an object and its children by writing sampled values straight into
 * transforms, rectangles, colours, images and active flags. Triggers only queue up; Update takes
 * them, moves the clip clock on and hands the time to Apply, which finds the target of a track and
 * sets the value there. Play resets the clock and applies time zero at once, so the first frame is
 * written before the clock moves. The playing clip is kept by name and looked up again on each
 * Update, so no pointer into the clip list outlives a call.
 */
#include "platform/render/animator.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace gf {

namespace {

// Maps progress 0..1 to a blend fraction that starts at 0 and ends at 1. OutBack passes its goal
// before settling: t = 0.5 gives about 1.09, so a value can overshoot the next key.
float Eased(Ease e, float t) {
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1;
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
    case Ease::OutBounce: {
        // Four parabolas that meet at 1: the first gets there at t = 1/2.75, and the others dip to
        // 0.75, 0.9375 and 0.984375 before coming back up.
        const float n = 7.5625f, d = 2.75f;
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
        if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    case Ease::Step: return t < 1.0f ? 0.0f : 1.0f;
    }
    return t;
}

// Clamps to the first and last key; in between, the earlier key's ease shapes the segment. With 1
// at 0 s and 1.3 at 0.15 s under InOutQuad, t = 0.075 gives u = 0.5 and the value 1.15. The scan
// relies on ascending times.
glm::vec4 Sample(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return glm::vec4(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const AnimKey &a = keys[i], &b = keys[i + 1];
        if (t <= b.time) {
            const float span = b.time - a.time;
            const float u = span > 0 ? (t - a.time) / span : 1.0f;
            return glm::mix(a.value, b.value, Eased(a.ease, u));
        }
    }
    return keys.back().value;
}

// An empty path yields root itself, and a name that is not found ends the walk with null. Among
// siblings of the same name the first one wins.
Transform* FindPath(Transform& root, const std::string& path) {
    Transform* t = &root;
    size_t start = 0;
    while (t && start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        for (Transform* c : t->children())
            if (c->gameObject().name == part) { next = c; break; }
        t = next;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return t;
}

// The first match decides: on an object with both a Graphic and a SpriteRenderer, only the
// Graphic's colour is animated.
Color* TargetColor(GameObject& obj) {
    if (auto* g = obj.GetComponent<Graphic>()) return &g->color;
    if (auto* s = obj.GetComponent<SpriteRenderer>()) return &s->color;
    if (auto* m = obj.GetComponent<MeshRenderer>()) return &m->material.color;
    return nullptr;
}

}  // namespace

const AnimClip* Animator::FindClip(const std::string& name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::SetTrigger(const std::string& name) {
    // Triggers are taken on the animator's next update, as a state machine would.
    if (std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) == pendingTriggers_.end())
        pendingTriggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    pendingTriggers_.erase(std::remove(pendingTriggers_.begin(), pendingTriggers_.end(), name), pendingTriggers_.end());
}

// Playing the current clip again restarts it. An unknown name leaves the clip and its clock
// untouched.
bool Animator::Play(const std::string& clip) {
    const AnimClip* c = FindClip(clip);
    if (!c) {
        Log::Warn("animator on " + gameObject().name + " has no clip \"" + clip + "\"; the current clip plays on");
        return false;
    }
    current_ = clip;
    clipTime_ = 0.0f;
    Apply(*c, 0.0f);
    return true;
}

// A clip already started before this runs is kept; the idle clip does not replace it.
void Animator::Start() {
    if (!idleClip.empty() && current_.empty()) Play(idleClip);
}

void Animator::Update() {
    // Triggers play in the order they were set, so the last one that has a clip is the one that
    // goes on.
    for (const auto& trig : pendingTriggers_) {
        auto bound = triggerClips_.find(trig);
        const std::string& clip = bound != triggerClips_.end() ? bound->second : trig;
        if (FindClip(clip)) Play(clip);
        else Log::Warn("animator on " + gameObject().name + ": trigger \"" + trig + "\" plays no clip");
    }
    pendingTriggers_.clear();

    const AnimClip* c = current_.empty() ? nullptr : FindClip(current_);
    if (!c) return;
    const Time& t = engine().time();
    float rate = speed * c->speed;
    // A parameter that was never set reads as 0 and holds the clip still.
    if (!c->speedParameter.empty()) rate *= GetFloat(c->speedParameter);
    // A looping clip on real time is a flourish (a marker bobbing): it runs on the decorative clock.
    // One on game time may be the game's own (a goalkeeper's hands) and keeps to it.
    const float dt = useUnscaledTime ? (c->loop ? t.ambientDeltaTime() : t.unscaledDeltaTime()) : t.deltaTime();
    clipTime_ += dt * rate;
    if (c->loop && c->length > 0.0f) {
        // fmod keeps the sign: with length 2, a clock run backwards to -0.5 stays at -0.5 and is
        // lifted to 1.5.
        clipTime_ = std::fmod(clipTime_, c->length);
        if (clipTime_ < 0) clipTime_ += c->length;
        Apply(*c, clipTime_);
        return;
    }
    if (clipTime_ >= c->length) {
        Apply(*c, c->length);  // ends exactly on its last frame
        // An idle clip that is itself one-shot does not restart here; it holds its last frame.
        if (!idleClip.empty() && idleClip != current_) Play(idleClip);
        else current_.clear();
        return;
    }
    Apply(*c, clipTime_);
}

void Animator::Apply(const AnimClip& clip, float time) {
    for (const auto& track : clip.tracks) {
        Transform* target = track.path.empty() ? &transform() : FindPath(transform(), track.path);
        if (!target || track.keys.empty()) continue;
        const glm::vec4 v = Sample(track.keys, time);
        GameObject& obj = target->gameObject();
        switch (track.property) {
        case AnimProperty::LocalPosition: target->SetLocalPosition(glm::vec3(v)); break;
        case AnimProperty::LocalScale: target->SetLocalScale(glm::vec3(v)); break;
        case AnimProperty::LocalEuler: target->SetLocalEulerAngles(glm::vec3(v)); break;
        case AnimProperty::AnchoredPosition:
            if (auto* rt = obj.GetComponent<RectTransform>()) rt->anchoredPosition = glm::vec2(v);
            break;
        case AnimProperty::SizeDelta:
            if (auto* rt = obj.GetComponent<RectTransform>()) rt->sizeDelta = glm::vec2(v);
            break;
        case AnimProperty::Color:
            if (Color* col = TargetColor(obj)) *col = v;
            break;
        case AnimProperty::Alpha:
            if (Color* col = TargetColor(obj)) col->a = v.x;
            break;
        case AnimProperty::FillAmount:
            if (auto* img = obj.GetComponent<Image>()) img->SetFillAmount(v.x);
            break;
        case AnimProperty::Active:
            // Tracks never switch the animator's own object, and SetActive is called only when the
            // state really changes.
            if (target != &transform() && obj.activeSelf() != (v.x >= 0.5f)) obj.SetActive(v.x >= 0.5f);
            break;
        }
    }
}

}  // namespace gf
