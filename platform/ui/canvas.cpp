#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/ui/overlay.h"

#include <algorithm>
#include <cmath>

namespace gf {

float Canvas::scaleFactor() const {
    const glm::vec2 screen(engine().System<Overlay>().screenSize);
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Blend in log space so that a window twice as wide and half as tall keeps the scale.
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::size() const { return glm::vec2(engine().System<Overlay>().screenSize) / scaleFactor(); }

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

}  // namespace gf
