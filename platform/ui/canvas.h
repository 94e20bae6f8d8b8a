#pragma once
// The root of a screen overlay. Everything under it with a RectTransform is laid out in reference pixels
// (1080 × 1920 by default, y up, origin bottom left) and scaled to the window.
#include "platform/core/component.h"

#include <glm/vec2.hpp>

namespace gf {

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    // 0 = scale to match the window's width, 1 = its height; between, a blend of the two.
    float matchWidthOrHeight = 0.5f;
    // Canvases draw in ascending order; later ones are on top and take clicks first.
    int sortingOrder = 0;

    // Window pixels per canvas unit, for the screen size the overlay knows now.
    float scaleFactor() const;
    // The canvas rectangle in canvas units (the window size divided by scaleFactor).
    glm::vec2 size() const;
    // Window pixels (origin top left) to canvas units (origin bottom left) and back.
    glm::vec2 ScreenToCanvas(glm::vec2 pixels) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvas) const;
};

}  // namespace gf
