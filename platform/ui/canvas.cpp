/*
 * Converts between window pixels and canvas units and counts the shown cover panels. The
 * conversions and the size and safe-area queries start from scaleFactor, computed anew on each
 * call from the overlay's current screenSize, so nothing here goes stale when the window is
 * resized.
 */
#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/ui/overlay.h"

#include <algorithm>
#include <cmath>

namespace gf {

float Canvas::scaleFactor() const {
    const glm::vec2 screen(engine().System<Overlay>().screenSize);
    // A result of 1 for an empty window or reference lets callers divide by the scale.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // The smaller ratio wins: a 1920 × 1080 window against 1080 × 1920 gives min(1.78, 0.56), so
    // the height fits exactly.
    if (expand) return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    // Blend in log space so that a window twice as wide and half as tall keeps the scale.
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::size() const { return glm::vec2(engine().System<Overlay>().screenSize) / scaleFactor(); }

glm::vec4 Canvas::safeArea() const {
    const Overlay& overlay = engine().System<Overlay>();
    const float s = scaleFactor();
    const glm::vec2 full = size();
    // Insets are window pixels: left, top, right, bottom.
    const glm::vec4 in = glm::max(overlay.safeInsets, glm::vec4(0.0f)) / s;
    const float x0 = std::min(in.x, full.x * 0.5f), x1 = std::max(full.x - in.z, x0);
    // Canvas y points up, so the bottom inset (w) gives the minimum; the max keeps the area from
    // turning inside out.
    const float y0 = std::min(in.w, full.y * 0.5f), y1 = std::max(full.y - in.y, y0);
    return {x0, y0, x1, y1};
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 pixels) const {
    const float s = scaleFactor();
    const float h = static_cast<float>(engine().System<Overlay>().screenSize.y);
    return glm::vec2(pixels.x, h - pixels.y) / s;
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 c) const {
    const float s = scaleFactor();
    const float h = static_cast<float>(engine().System<Overlay>().screenSize.y);
    return {c.x * s, h - c.y * s};
}

void CoverPanel::OnEnable() {
    // The flag pairs one increment with one decrement, even if a callback repeats.
    if (counted_) return;
    counted_ = true;
    ++engine().System<Overlay>().coverPanels_;
}

void CoverPanel::OnDisable() {
    if (!counted_) return;
    counted_ = false;
    --engine().System<Overlay>().coverPanels_;
}

}  // namespace gf
