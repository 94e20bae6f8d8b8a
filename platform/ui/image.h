#pragma once
// Overlay pictures: Image (a sprite in a rectangle, with fills) and the shared Graphic base.
#include "platform/core/component.h"
#include "platform/render/color.h"
#include "platform/render/sprite.h"

namespace gf {

// Something the overlay draws in its rectangle; raycastTarget makes it catch clicks (and block the
// ones below it).
class Graphic : public Component {
public:
    Color color = Colors::White;
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Horizontal: Left, Right. Vertical: Bottom, Top.
    // Radial90: the corner the fan turns about: BottomLeft, TopLeft, TopRight, BottomRight.
    //   BottomLeft, counter-clockwise (fillClockwise false) starts at the right edge and grows upwards;
    //   clockwise starts at the top edge and grows to the right. Other corners: the same, turned.
    // Radial180: Bottom, Left, Top, Right: the edge whose middle the fan turns about.
    // Radial360: Bottom, Right, Top, Left: where the fan starts, from the centre.
    enum Origin { Origin0 = 0, Origin1 = 1, Origin2 = 2, Origin3 = 3 };
    static constexpr int kLeft = 0, kRight = 1;
    static constexpr int kBottom = 0, kTop = 1;
    static constexpr int kBottomLeft = 0, kTopLeft = 1, kTopRight = 2, kBottomRight = 3;
    static constexpr int kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3;

    Sprite sprite;  // empty: a plain rectangle of the colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;  // 0..1, used when type is Filled
    float fillStart = 0.0f;   // radial fills: the fan starts this far along instead of at 0
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Keeps the sprite's aspect inside the rectangle (Simple and Filled).
    bool preserveAspect = false;

    void SetFillAmount(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
    // Sets the rectangle's size to the sprite's pixel size.
    void SetNativeSize();
};

}  // namespace gf
