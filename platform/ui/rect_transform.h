#pragma once
// A rectangle of the overlay, placed inside its parent's rectangle (or the canvas).
// Anchors are fractions of the parent rectangle (0,0 bottom left .. 1,1 top right). The pivot is a
// fraction of this rectangle; anchoredPosition moves the pivot away from its anchor point. Rotation
// (degrees about the screen normal, positive counter-clockwise) and scale come from the object's
// Transform: localRotation's z angle and localScale x/y, about the pivot.
#include "platform/core/component.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

namespace gf {

class Canvas;

class RectTransform final : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::RectTransform;
    RectTransform() : Component(kKind) {}

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    // Anchors are fractions of the canvas's safe area instead of the parent's rectangle (for a node
    // whose parent spans the whole canvas): controls stay clear of notches while dims fill the screen.
    bool safeArea = false;
    // The world's name labels keep out of this whole rectangle while it is shown, not only out of the
    // pieces drawn in it (a bar of controls along an edge).
    bool keepLabelsOut = false;

    // Shorthands.
    void SetAnchors(glm::vec2 min, glm::vec2 max) { anchorMin = min; anchorMax = max; }
    void SetAnchor(glm::vec2 a) { anchorMin = anchorMax = a; }
    // Fills the parent with the given inset on each side.
    void Stretch(float inset = 0.0f) { anchorMin = {0, 0}; anchorMax = {1, 1}; anchoredPosition = {0, 0}; sizeDelta = {-2 * inset, -2 * inset}; }
    // Rotation about the screen normal in degrees (stored in the Transform).
    float rotation() const;
    void SetRotation(float degrees);

    // The canvas this rectangle belongs to (nullptr when it is not under one).
    Canvas* canvas() const;
    // Size of the rectangle in canvas units.
    glm::vec2 rectSize() const;
    // The rectangle's corners in its own unrotated frame, relative to the pivot: min (x, y) and max.
    glm::vec2 rectMin() const;
    // Maps a point of this rectangle's local frame (pivot at 0) to canvas units, with every parent's
    // rotation and scale.
    glm::mat3 LocalToCanvas() const;
    // The pivot in canvas units (the "world position" of an overlay object).
    glm::vec2 canvasPosition() const;
    // Moves the pivot to a point given in canvas units.
    void SetCanvasPosition(glm::vec2 p);
    // Whether a canvas point lies inside the (rotated) rectangle.
    bool Contains(glm::vec2 canvasPoint) const;

private:
    // The rectangle anchors refer to, in the parent's frame: its min corner and size.
    void AnchorFrame(glm::vec2& min, glm::vec2& size) const;
    glm::vec2 ParentSize() const;
    RectTransform* ParentRect() const;
};

}  // namespace gf
