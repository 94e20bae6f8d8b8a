/*
 * Turns overlay rectangles and the text inside them into upright boxes in window pixels. Each box
 * query works out a box in the rectangle's own frame, relative to its pivot, and hands it to one
 * shared helper that carries the corners through canvas units to the screen. Labels keep their
 * last layout per thread and redo it only when an input changes. Fields first settle their font
 * size and any shortening, then measure the string that results.
 */
#include "platform/ui/screen_box.h"

#include "platform/core/game_object.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace gf {

namespace {

// All four corners are mapped because rotation can make any of them the outermost: a 100 by 100
// square turned 45 degrees needs a box about 141 wide. Taking the min and max afterwards also
// absorbs the flip from y up on the canvas to y down on the screen. Without a canvas the zero box
// is returned, which counts as empty.
ScreenBox Around(const RectTransform& rect, glm::vec2 lo, glm::vec2 hi) {
    ScreenBox box;
    const Canvas* canvas = rect.canvas();
    if (!canvas) return box;
    const glm::mat3 m = rect.LocalToCanvas();
    // Starts inside out, so the first corner replaces both ends.
    box.min = glm::vec2(1e30f);
    box.max = glm::vec2(-1e30f);
    for (const glm::vec2 corner : {lo, glm::vec2(hi.x, lo.y), hi, glm::vec2(lo.x, hi.y)}) {
        const glm::vec3 c = m * glm::vec3(corner, 1.0f);
        const glm::vec2 p = canvas->CanvasToScreen({c.x, c.y});
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

} // namespace

ScreenBox RectOnScreen(const RectTransform& rect) {
    const glm::vec2 lo = rect.rectMin();
    return Around(rect, lo, lo + rect.rectSize());
}

ScreenBox TextOnScreen(const Text& text, FontAtlas& font) {
    const auto* rect = text.GetComponent<RectTransform>();
    if (!rect || text.text.empty()) return {};
    // Required by the layout call but not read here; keeping it per thread lets its storage be
    // reused.
    thread_local std::vector<GlyphQuad> quads;
    const glm::vec2 lo = rect->rectMin(), size = rect->rectSize();
    // Laid out again only when the text, its size or its rectangle changed: the labels ask every frame.
    struct Laid {
        const FontAtlas* font = nullptr;
        std::string text;
        bool bold = false, wrap = false, autoSize = false;
        float fontSize = 0.0f, lineSpacing = 0.0f;
        TextAlign alignment{};
        glm::vec2 lo{0.0f}, size{0.0f};
        FontAtlas::Fit fit;
    };
    thread_local std::unordered_map<const Text*, Laid> laid;
    // A new entry has a null font, which never equals &font, so the first query for a label is
    // laid out.
    Laid& l = laid[&text];
    // Every label input handed to FitInRect has to be compared here and copied below, or a change
    // to it would return the old fit. The canvas transform is left out on purpose: Around applies
    // it afresh on each call, so moving or turning a label needs no new layout.
    if (l.font != &font || l.text != text.text || l.bold != text.bold || l.wrap != text.wrap ||
        l.autoSize != text.autoSize || l.fontSize != text.fontSize || l.lineSpacing != text.lineSpacing ||
        l.alignment != text.alignment || l.lo != lo || l.size != size) {
        l.font = &font;
        l.text = text.text;
        l.bold = text.bold;
        l.wrap = text.wrap;
        l.autoSize = text.autoSize;
        l.fontSize = text.fontSize;
        l.lineSpacing = text.lineSpacing;
        l.alignment = text.alignment;
        l.lo = lo;
        l.size = size;
        l.fit = font.FitInRect(text.text, text.bold, text.fontSize, text.lineSpacing, text.wrap ? size.x : 0.0f,
                               text.alignment, lo, size, text.autoSize, quads);
    }
    const FontAtlas::Fit fit = l.fit;
    if (fit.block.x <= 0.0f || fit.block.y <= 0.0f) return {};
    // The fit's origin is the block's top left with y up, so the block hangs down from it: origin
    // (-30, 20) and block 60 by 40 give (-30, -20) to (30, 20).
    return Around(*rect, {fit.origin.x, fit.origin.y - fit.block.y}, {fit.origin.x + fit.block.x, fit.origin.y});
}

// Measure gives the width at size 1. At font size 40 a text 400 wide in a width of 300 would need
// a scale of 0.75; with minFontScale 0.8 it stops at 32 and is still 320 wide, which FieldShown
// then deals with by shortening.
float FieldFontSize(const InputField& field, const std::string& shown, float width, FontAtlas& font) {
    const float w = font.Measure(shown, field.bold) * field.fontSize;
    if (w <= width || w <= 0.0f) return field.fontSize;
    return field.fontSize * std::max(width / w, field.minFontScale);
}

// `size` is set on both paths. A shortened result is `buffer` itself, so it holds only until that
// buffer is written again. A focused field keeps its whole text, even when it overflows.
const std::string& FieldShown(const InputField& field, float width, FontAtlas& font, std::string& buffer, float& size) {
    const std::string& whole = field.text().empty() ? field.placeholder : field.text();
    size = FieldFontSize(field, whole, width, font);
    if (field.isFocused() || size <= 0.0f || font.Measure(whole, field.bold) * size <= width) return whole;
    // Dividing by the size turns the width into Measure's size 1 units: 300 at size 32 becomes
    // 9.375.
    font.ShortenToFit(whole, field.bold, width / size, buffer);
    return buffer;
}

ScreenBox FieldTextOnScreen(const InputField& field, FontAtlas& font) {
    const auto* rect = field.GetComponent<RectTransform>();
    if (!rect) return {};
    // Padding comes off the left and right only: with 10, a width of 200 leaves 180, starting 10
    // further in.
    const glm::vec2 lo = rect->rectMin() + glm::vec2(field.padding, 0.0f);
    const glm::vec2 size = rect->rectSize() - glm::vec2(2 * field.padding, 0.0f);
    thread_local std::string buffer;
    float fontSize = 0.0f;
    const std::string& shown = FieldShown(field, size.x, font, buffer, fontSize);
    if (shown.empty()) return {};
    thread_local std::vector<GlyphQuad> quads;
    // Size and length are already settled, so wrapping and auto size stay off to keep this layout
    // from changing them.
    const FontAtlas::Fit fit =
        font.FitInRect(shown, field.bold, fontSize, 1.0f, 0.0f, field.alignment, lo, size, false, quads);
    return Around(*rect, {fit.origin.x, fit.origin.y - fit.block.y}, {fit.origin.x + fit.block.x, fit.origin.y});
}

}  // namespace gf
