#pragma once
// A vertical scroll view: dragging a finger inside this rectangle moves `content` up and down, and a
// flick glides on and slows down. The content never leaves a gap at the view's top or bottom. A
// press that turns into a drag is no longer a tap, so the button it began on is not clicked.
// The content's parents must not be scaled or rotated.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/vec2.hpp>

namespace gf {

class RectTransform;

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    float dragThreshold = 12.0f;  // window pixels a press may wander and still be a tap
    float deceleration = 4.0f;    // the glide loses this share of its speed per second (exponential)

    bool dragging() const { return dragging_; }
    // How far the content may still move: the allowed range of its anchored y.
    glm::vec2 ScrollRange() const;
    // Moves the content so that a point of it (its canvas y now) sits at the view's middle, as far as
    // the range allows; stops any glide.
    void CenterOn(float canvasY);

    void Update() override;
    void OnDisable() override;

private:
    float ViewMiddle() const;
    void MoveBy(float dy);

    bool tracking_ = false;  // a press began inside the view
    bool dragging_ = false;
    glm::vec2 pressPixels_{0.0f};
    float lastY_ = 0.0f;     // canvas y of the pointer at the last frame of the press
    float velocity_ = 0.0f;  // canvas units per second
};

}  // namespace gf
