/*
 * Turns the gauge's judgements into short timed effects and marks the green band while the needle
 * crosses it. Judged only starts timers and the callout; LateUpdate runs the timers down and
 * writes the images and the gauge's position, so a repeated judgement simply restarts its effect.
 */
#include "driving/shift_feedback.h"

#include "driving/speedometer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {
constexpr float kFlashSeconds = 0.3f;
constexpr float kShakeSeconds = 0.35f;
} // namespace

void ShiftFeedback::Awake() {
    gauge_ = GetComponent<Speedometer>();
    rect_ = GetComponent<RectTransform>();
    if (rect_) {
        restPosition_ = rect_->anchoredPosition;
        haveRest_ = true;
    }
    if (auto* g = gauge_.get()) {
        Ref<ShiftFeedback> self(this);
        g->onJudged = [self](SpeedometerZone zone) { if (self) self->Judged(zone); };
    }
}

void ShiftFeedback::Judged(SpeedometerZone zone) {
    if (zone == SpeedometerZone::Green) {
        flashLeft_ = kFlashSeconds;
        if (callout) callout->SetTrigger("perfect");
    } else if (zone == SpeedometerZone::Red) {
        shakeLeft_ = kShakeSeconds;
    }
}

void ShiftFeedback::LateUpdate() {
    const Speedometer* g = gauge_.get();
    if (!g) return;
    // Unscaled: a shift that opens the first tutorial still shows its reaction.
    const float dt = engine().time().unscaledDeltaTime();
    const float red = g->redLine ? g->redLine->fillAmount : 0.0f;
    const float green = g->greenLine ? g->greenLine->fillAmount : 0.0f;
    const float r = g->RemainingSweep();
    // The same bounds as in Speedometer::ReturnZone: with red at 0.30 and green at 0.36, 0.30 is
    // in and 0.36 is out. A green fill of zero, as set for the last gear, never matches.
    inGreen_ = green > red && r >= red && r < green;

    if (Image* m = greenMarker.get()) {
        m->fillStart = red;
        m->SetFillAmount(std::max(green, red));
        const float pulse = 0.5f + 0.5f * std::sin(engine().time().unscaledTime() * 18.0f);
        const float target = inGreen_ ? markerGlow * (0.75f + 0.25f * pulse) : markerAlpha;
        // Closes 20 * dt of the gap, capped at the whole gap so that a long frame cannot
        // overshoot: 0.01 s covers a fifth of it.
        m->color.a += (target - m->color.a) * std::min(1.0f, dt * 20.0f);
    }
    if (Image* n = needle.get()) n->color = inGreen_ ? needleInGreen : needleColor;
    if (Image* f = flash.get()) {
        flashLeft_ = std::max(0.0f, flashLeft_ - dt);
        f->color.a = 0.8f * flashLeft_ / kFlashSeconds;
    }
    if (rect_ && haveRest_) {
        glm::vec2 jitter(0.0f);
        if (shakeLeft_ > 0.0f) {
            shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
            const float t = engine().time().unscaledTime();
            const float k = shakePixels * shakeLeft_ / kShakeSeconds;
            jitter = {std::sin(t * 95.0f) * k, std::sin(t * 77.0f + 0.7f) * k * 0.6f};
        }
        // Offset from the stored rest position, not from the current one, so the shake leaves no
        // drift behind.
        rect_->anchoredPosition = restPosition_ + jitter;
    }
}

} // namespace gf
