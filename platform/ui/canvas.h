#pragma once
// The root of a screen overlay. Everything under it with a RectTransform is laid out in reference pixels
// (1080 × 1920 by default, y up, origin bottom left) and scaled to the window.
//
// By default the whole reference rectangle always fits the window (expand): a phone taller than 9:16
// gives the canvas more height, a landscape window more width, and a layout made for the reference
// never leaves the screen. Nodes anchored to an edge follow that edge; centred nodes stay centred.
#include "platform/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace gf {

class Canvas final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Canvas;
    Canvas() : Component(kKind) {}

    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    // Fit the whole reference rectangle into the window; when off, matchWidthOrHeight decides.
    bool expand = true;
    // 0 = scale to match the window's width, 1 = its height; between, a blend of the two.
    float matchWidthOrHeight = 0.5f;
    // Canvases draw in ascending order; later ones are on top and take clicks first.
    int sortingOrder = 0;
    // A heads-up canvas (gauges over the play view): not drawn, and deaf to taps, while a panel that
    // covers the play view is shown (CoverPanel).
    bool hud = false;

    // Window pixels per canvas unit, for the screen size the overlay knows now.
    float scaleFactor() const;
    // The canvas rectangle in canvas units (the window size divided by scaleFactor).
    glm::vec2 size() const;
    // The part of the canvas clear of the window's unsafe edges (notches, rounded corners), in canvas
    // units: min x, min y, max x, max y.
    glm::vec4 safeArea() const;
    // Window pixels (origin top left) to canvas units (origin bottom left) and back.
    glm::vec2 ScreenToCanvas(glm::vec2 pixels) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvas) const;
};

// Marks a panel that covers the play view (an end-of-match card, a shop): while one is shown the
// heads-up canvases and the world's name labels give way to it.
class CoverPanel : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool counted_ = false;
};

}  // namespace gf
