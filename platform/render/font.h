#pragma once
// DejaVu Sans glyphs as signed-distance pictures in one single-channel atlas, baked on first use, and
// the line layout the overlay and world labels share. Used by the renderer only.
#include "platform/core/engine.h"
#include "platform/render/row_changes.h"
#include "platform/ui/text.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gf {

class Scene;

struct Glyph {
    glm::vec2 offset{0.0f};  // top-left corner from the pen position, in em (y down)
    glm::vec2 size{0.0f};    // in em
    glm::vec4 uv{0.0f};      // u0, v0, u1, v1
    float advance = 0.0f;    // in em
    bool visible = false;
};

// A glyph quad from a layout, in em units with y up, origin at the top-left of the text block.
struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec4 uv{0.0f};
};

class FontAtlas {
public:
    static constexpr int kSize = 1024;
    static constexpr float kBakePx = 40.0f;    // em size of the baked pictures
    static constexpr float kPadPx = 6.0f;      // distance range outside the outline
    static constexpr int kOnEdge = 128;

    FontAtlas();
    ~FontAtlas();
    bool ok() const { return ok_; }
    const Glyph& Get(uint32_t codepoint, bool bold);
    // Works out ahead the distance pictures of the characters of `text` not yet in the atlas, so that
    // their first Get only places them (the same pixels, in the same place). For a start-up job while
    // nothing else uses the atlas.
    void Prepare(std::string_view text, bool bold);
    float Kern(uint32_t a, uint32_t b, bool bold) const;
    float lineHeight() const { return lineHeight_; }  // em
    float ascent() const { return ascent_; }          // em

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint64_t version() const { return changes_.version(); }
    glm::ivec2 RowsChangedSince(uint64_t version) const { return changes_.Since(version); }

    // Lays out text at 1 em per unit: quads in a block whose top-left is (0, 0), y up (so lines go
    // down to negative y). maxWidth > 0 wraps at spaces. Returns the block size.
    glm::vec2 Layout(const std::string& text, bool bold, float lineSpacing, float maxWidth,
                     std::vector<GlyphQuad>& quads, std::vector<float>* lineWidths = nullptr,
                     std::vector<int>* lineOfQuad = nullptr);
    // Width of a single line in em.
    float Measure(std::string_view text, bool bold);

    // Lays text out in a rectangle as the overlay draws it (rectangle min corner and size, y up;
    // wrapWidth > 0 wraps; autoSize shrinks to fit): the font size used, the block's top-left corner
    // and its size. The glyph quads of the layout are left in `quads`, in em.
    // `text` as it fits `width` em on one line: whole, or cut at a code point with "…" after it.
    // Written into `out`, whose storage is reused.
    void ShortenToFit(const std::string& text, bool bold, float width, std::string& out);

    struct Fit {
        float size = 0.0f;
        glm::vec2 origin{0.0f};  // top-left of the block
        glm::vec2 block{0.0f};
    };
    Fit FitInRect(const std::string& text, bool bold, float size, float lineSpacing, float wrapWidth, TextAlign align,
                  glm::vec2 rectMin, glm::vec2 rectSize, bool autoSize, std::vector<GlyphQuad>& quads,
                  std::vector<float>* lineWidths = nullptr, std::vector<int>* lineOfQuad = nullptr);

private:
    struct Face;
    struct Picture {
        int glyph = 0, advance = 0;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = nullptr;  // stb's, freed by the atlas; null for a space
    };
    Picture Rasterise(uint32_t cp, bool bold) const;
    Glyph Bake(uint32_t cp, bool bold);
    std::unordered_map<uint64_t, Picture> prepared_;
    std::unique_ptr<Face> faces_[2];
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int cursorX_ = 1, cursorY_ = 1, rowH_ = 0;
    float lineHeight_ = 1.2f, ascent_ = 0.95f;
    RowChanges changes_{kSize};
    std::vector<std::string_view> lines_;  // Layout's lines, kept so a layout allocates nothing
    bool ok_ = false;
};

// The font of the overlay and the world labels, shared by whoever draws or measures text.
class Fonts : public EngineSystem {
public:
    explicit Fonts(Engine&) {}
    FontAtlas atlas;
};

// Prepares the glyphs of every text in the scene (shown or not), as the first screen will want most
// of them: for a start-up job, before anything draws.
void PrepareSceneGlyphs(const gf::Scene& scene, FontAtlas& atlas);

// Where a laid-out block sits inside a rectangle for an alignment: the offset of the block's top-left
// from the rectangle's top-left, given rectangle and block sizes (y up).
glm::vec2 AlignBlock(TextAlign a, glm::vec2 rect, glm::vec2 block);
// The horizontal shift of one line inside the block for an alignment.
float AlignLine(TextAlign a, float blockWidth, float lineWidth);

}  // namespace gf
