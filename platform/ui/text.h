#pragma once
// A text label in DejaVu Sans (UTF-8). Under a Canvas it is laid out in its RectTransform; anywhere
// else it is drawn in the world, centred on the object and turned to face the camera.
#include "platform/ui/image.h"

#include <string>

namespace gf {

enum class TextAlign {
    TopLeft, Top, TopRight,
    Left, Center, Right,
    BottomLeft, Bottom, BottomRight,
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    explicit Text(std::string s) : text(std::move(s)) { raycastTarget = false; }

    std::string text;
    // Overlay: line height in canvas units. World: 100 = one world unit (before the object's scale).
    float fontSize = 48.0f;
    bool bold = false;
    TextAlign alignment = TextAlign::Center;
    // Wraps at the rectangle's width; otherwise lines overflow.
    bool wrap = false;
    // Shrinks the text to fit its rectangle (never grows above fontSize).
    bool autoSize = false;
    float lineSpacing = 1.0f;
    // A dark edge keeps labels readable on busy backgrounds; width in fractions of the font size (0 = none).
    float outlineWidth = 0.0f;
    Color outlineColor = Rgb(0x222233);
    // A soft drop shadow under the text, offset in fractions of the font size.
    bool shadow = false;
    Color shadowColor = Color(0, 0, 0, 0.35f);
    // World labels: stay readable over everything (no depth test).
    bool alwaysOnTop = true;
    // World labels: turned to the camera; off, drawn flat in the object's own x/y plane (a label
    // painted on a surface, which then never cuts into it).
    bool faceCamera = true;

    void SetText(std::string s) { text = std::move(s); }
};

}  // namespace gf
