#pragma once
// Where overlay pieces land on the screen, in window pixels (origin top left): the box around a
// rectangle, and the box around the text a label draws. Layout checks and the name labels, which keep
// clear of the overlay, measure with these.
#include <glm/vec2.hpp>
#include <string>

namespace gf {

class FontAtlas;
class InputField;
class RectTransform;
class Text;

struct ScreenBox {
    glm::vec2 min{0.0f}, max{0.0f};
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    bool Overlaps(const ScreenBox& o, float slack = 0.0f) const {
        return min.x < o.max.x - slack && o.min.x < max.x - slack && min.y < o.max.y - slack && o.min.y < max.y - slack;
    }
    bool Inside(const ScreenBox& o, float slack = 0.0f) const {
        return min.x >= o.min.x - slack && min.y >= o.min.y - slack && max.x <= o.max.x + slack && max.y <= o.max.y + slack;
    }
};

// The font size a name field draws `shown` at: its own, or smaller so that the text fits `width`.
float FieldFontSize(const InputField& field, const std::string& shown, float width, FontAtlas& font);
// What a field shows in `width` canvas units, and at what size: its text (or placeholder), smaller
// when long, shortened with an ellipsis when even that does not fit and the field is not being
// edited. The shortened text is written into `buffer`.
const std::string& FieldShown(const InputField& field, float width, FontAtlas& font, std::string& buffer, float& size);

// The box around a rectangle of the overlay (rotation and scale included); empty when it has no canvas.
ScreenBox RectOnScreen(const RectTransform& rect);
// The box around the lines a label draws in its rectangle (auto size and wrapping as drawn);
// empty when the label has no text or no rectangle under a canvas.
ScreenBox TextOnScreen(const Text& text, FontAtlas& font);
// The box around the text a field draws (its text, or the placeholder when empty).
ScreenBox FieldTextOnScreen(const InputField& field, FontAtlas& font);

}  // namespace gf
