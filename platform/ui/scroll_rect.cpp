/*
 * Scrolls content by changing its anchored y, within limits taken from where the view and the
 * content lie on the canvas now. Update takes a press from tracking to dragging once it wanders
 * past the threshold, and lets the leftover velocity glide on after release. Dragging, gliding and
 * centring share one clamped move, so they obey the same limits.
 */
#include "platform/ui/scroll_rect.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace gf {

namespace {

// The canvas y of a rectangle's bottom and top edges.
glm::vec2 Span(const RectTransform& rect) {
    // Two opposite corners are enough only while the rectangle is not rotated.
    const glm::mat3 m = rect.LocalToCanvas();
    const glm::vec2 lo = rect.rectMin(), hi = lo + rect.rectSize();
    return {(m * glm::vec3(lo, 1.0f)).y, (m * glm::vec3(hi, 1.0f)).y};
}

constexpr float kStopSpeed = 20.0f;  // canvas units per second below which a glide ends

}  // namespace

// The range is current y plus the distance to each edge. With the view at 0..500 and the content
// at -300..500 and y 0, it is 0 to 300; after scrolling by 100 the content is at -200..600 and the
// range is still 0 to 300. This relies on anchored y and canvas y moving one to one. Taller
// content also guarantees the low end is below the high end, as std::clamp needs.
glm::vec2 ScrollRect::ScrollRange() const {
    auto* view = GetComponent<RectTransform>();
    RectTransform* c = content.get();
    if (!view || !c) return {0.0f, 0.0f};
    const glm::vec2 v = Span(*view), s = Span(*c);
    const float y = c->anchoredPosition.y;
    // Content shorter than the view stays put at its top.
    if (s.y - s.x <= v.y - v.x) return glm::vec2(y + v.y - s.y);
    return {y + v.y - s.y, y + v.x - s.x};
}

void ScrollRect::MoveBy(float dy) {
    RectTransform* c = content.get();
    if (!c) return;
    const glm::vec2 range = ScrollRange();
    c->anchoredPosition.y = std::clamp(c->anchoredPosition.y + dy, range.x, range.y);
}

float ScrollRect::ViewMiddle() const {
    auto* view = GetComponent<RectTransform>();
    if (!view) return 0.0f;
    const glm::vec2 v = Span(*view);
    return (v.x + v.y) * 0.5f;
}

// The glide is stopped first, or it would carry the point off again. With the middle at 250, a
// point at 100 asks for a move of +150.
void ScrollRect::CenterOn(float canvasY) {
    velocity_ = 0.0f;
    MoveBy(ViewMiddle() - canvasY);
}

void ScrollRect::Update() {
    const Pointer& pointer = engine().pointer();
    auto* view = GetComponent<RectTransform>();
    Canvas* canvas = view ? view->canvas() : nullptr;
    if (!canvas || !content) return;
    // Unscaled time keeps scrolling independent of the game's time scale.
    const float dt = engine().time().unscaledDeltaTime();
    const glm::vec2 at = canvas->ScreenToCanvas(pointer.position());
    if (pointer.down() && view->Contains(at)) {
        tracking_ = true;
        dragging_ = false;
        pressPixels_ = pointer.position();
        lastY_ = at.y;
        velocity_ = 0.0f;
    }
    if (tracking_ && pointer.held()) {
        // Measured from the press point in both directions, so sideways movement counts too.
        if (!dragging_ && glm::length(pointer.position() - pressPixels_) > dragThreshold) {
            dragging_ = true;
            engine().System<Overlay>().CancelPress();
        }
        if (dragging_) {
            const float dy = at.y - lastY_;
            MoveBy(dy);
            // Half old, half new: two frames at 500 units per second from rest give 250, then 375.
            // A finger that rests before lifting halves the speed each frame, so it leaves little
            // glide.
            if (dt > 0.0f) velocity_ = velocity_ * 0.5f + 0.5f * dy / dt;  // smoothed over a few frames
        }
        // Followed before the drag starts as well, so crossing the threshold does not make the
        // content jump by the distance already wandered.
        lastY_ = at.y;
        return;
    }
    if (tracking_) {  // released
        tracking_ = false;
        dragging_ = false;
    }
    if (std::fabs(velocity_) < kStopSpeed || dt <= 0.0f) {
        velocity_ = 0.0f;
        return;
    }
    MoveBy(velocity_ * dt);
    // The exponential makes the slowdown independent of frame rate; at 4, about 2% of the speed is
    // left after a second.
    velocity_ *= std::exp(-deceleration * dt);
}

// Forgets the press, so enabling the view again does not resume an old drag or glide.
void ScrollRect::OnDisable() {
    tracking_ = dragging_ = false;
    velocity_ = 0.0f;
}

}  // namespace gf
