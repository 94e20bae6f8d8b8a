/*
 * Turns characters into signed-distance pictures packed in one atlas, and text into positioned
 * quads that refer to them. Get looks a glyph up and, on a miss, has Bake place its picture, which
 * comes from an earlier Prepare or is made on the spot by Rasterise. Measure and Layout go through
 * Get, so merely measuring text can add glyphs to the atlas. FitInRect puts a size, a wrap width
 * and an alignment on top of Layout. Glyph and line measures are in em, and callers multiply by
 * the font size.
 */
#include "platform/render/font.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/input_field.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#ifndef GF_FONT_DIR
// Joined to the file names as adjacent string literals, so a replacement must be a quoted literal
// too.
#define GF_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace gf {

// info keeps a pointer into data, so the bytes must stay in place for as long as info is used.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0.0f;  // font units to baked pixels
    float emScale = 0.0f;  // font units to em
};

namespace {

// Opening at the end lets tellg give the file size. Returns false for a file that is missing,
// empty, cut short or not a font; data may already be filled by then, so the caller drops the
// whole Face.
bool LoadFace(const std::string& path, std::vector<unsigned char>& data, stbtt_fontinfo& info) {
    // In one read: a character at a time, the two faces' 1.4 MB are a noticeable part of start-up.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    data.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    return offset >= 0 && stbtt_InitFont(&info, data.data(), offset) != 0;
}

}  // namespace

// Loads the regular and bold faces and lets one stand in for the other if only one can be read.
// With neither, ok_ stays false, the default line metrics remain and glyphs come out invisible
// with no advance.
FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kSize) * kSize, 0) {
    const char* files[2] = {GF_FONT_DIR "/DejaVuSans.ttf", GF_FONT_DIR "/DejaVuSans-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_unique<Face>();
        if (!LoadFace(files[i], f->data, f->info)) {
            Log::Error(std::string("font: cannot read ") + files[i] + "; text will not show");
            continue;
        }
        f->scale = stbtt_ScaleForPixelHeight(&f->info, kBakePx);
        // stb scales ascent minus descent to kBakePx, so one em here is that height, not the
        // font's own units-per-em square.
        f->emScale = f->scale / kBakePx;
        faces_[i] = std::move(f);
    }
    if (!faces_[0] && faces_[1]) faces_[0] = std::make_unique<Face>(*faces_[1]);
    if (!faces_[1] && faces_[0]) {
        faces_[1] = std::make_unique<Face>();
        faces_[1]->data = faces_[0]->data;
        stbtt_InitFont(&faces_[1]->info, faces_[1]->data.data(), stbtt_GetFontOffsetForIndex(faces_[1]->data.data(), 0));
        faces_[1]->scale = faces_[0]->scale;
        faces_[1]->emScale = faces_[0]->emScale;
    }
    if (faces_[0]) {
        int asc = 0, desc = 0, gap = 0;
        // desc is negative below the baseline, hence asc - desc. The regular face's metrics serve
        // both weights, so bold and regular lines share their baselines.
        stbtt_GetFontVMetrics(&faces_[0]->info, &asc, &desc, &gap);
        ascent_ = static_cast<float>(asc) * faces_[0]->emScale;
        lineHeight_ = static_cast<float>(asc - desc + gap) * faces_[0]->emScale;
        ok_ = true;
    }
}

// Makes a picture without touching the atlas; the caller owns the sdf buffer. A character the font
// lacks is drawn as U+FFFD, or as glyph 0 if that is absent too. The advance stays in font units
// until Bake scales it.
FontAtlas::Picture FontAtlas::Rasterise(uint32_t cp, bool bold) const {
    Picture p;
    const Face* f = faces_[bold ? 1 : 0].get();
    if (!f) return p;
    p.glyph = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp));
    if (p.glyph == 0 && cp != 0xFFFD) p.glyph = stbtt_FindGlyphIndex(&f->info, 0xFFFD);
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&f->info, p.glyph, &p.advance, &lsb);
    // The distance value falls from 128 on the outline to 0 at 6 pixels outside it, about 21.3 per
    // pixel.
    const float distScale = static_cast<float>(kOnEdge) / kPadPx;
    p.sdf = stbtt_GetGlyphSDF(&f->info, f->scale, p.glyph, static_cast<int>(kPadPx), kOnEdge, distScale, &p.w, &p.h,
                              &p.xoff, &p.yoff);
    return p;
}

void FontAtlas::Prepare(std::string_view text, bool bold) {
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = Utf8Next(text, i);
        const uint64_t key = (static_cast<uint64_t>(bold) << 32) | cp;
        // Rasterising a character already held would leave its new buffer without an owner, as
        // emplace keeps the old entry. The key holds the code point in its low 32 bits and the
        // weight in bit 32.
        if (glyphs_.count(key) || prepared_.count(key)) continue;
        prepared_.emplace(key, Rasterise(cp, bold));
    }
}

// Only pictures that were prepared but never placed are left here; Bake takes its own out of the
// map and frees them.
FontAtlas::~FontAtlas() {
    for (auto& entry : prepared_) stbtt_FreeSDF(entry.second.sdf, nullptr);
}

// Places one picture in the atlas, filling rows from left to right with a one-pixel gap between
// neighbours, and returns its place and measures in em.
Glyph FontAtlas::Bake(uint32_t cp, bool bold) {
    Glyph g;
    const Face* f = faces_[bold ? 1 : 0].get();
    if (!f) return g;
    Picture p;
    if (auto it = prepared_.find((static_cast<uint64_t>(bold) << 32) | cp); it != prepared_.end()) {
        p = it->second;
        prepared_.erase(it);
    } else {
        p = Rasterise(cp, bold);
    }
    g.advance = static_cast<float>(p.advance) * f->emScale;
    const int w = p.w, h = p.h, xoff = p.xoff, yoff = p.yoff;
    unsigned char* sdf = p.sdf;
    // The advance is already set, so a space still moves the pen although it has no quad.
    if (!sdf) return g;  // a space
    // A row is as tall as its tallest glyph. At cursorX_ 990 a picture 40 wide would need 1031 of
    // 1024 pixels, so it starts the next row at x = 1.
    if (cursorX_ + w + 1 > kSize) {
        cursorX_ = 1;
        cursorY_ += rowH_ + 1;
        rowH_ = 0;
    }
    if (cursorY_ + h + 1 > kSize) {
        // The atlas is full: start over (glyphs bake again as they are needed).
        Log::Warn("font: glyph atlas full, starting it over");
        std::fill(pixels_.begin(), pixels_.end(), 0);
        glyphs_.clear();
        cursorX_ = cursorY_ = 1;
        rowH_ = 0;
    }
    for (int y = 0; y < h; ++y)
        std::copy(sdf + y * w, sdf + (y + 1) * w, pixels_.begin() + (cursorY_ + y) * kSize + cursorX_);
    stbtt_FreeSDF(sdf, nullptr);
    g.offset = glm::vec2(static_cast<float>(xoff), static_cast<float>(yoff)) / kBakePx;
    g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h)) / kBakePx;
    g.uv = glm::vec4(static_cast<float>(cursorX_), static_cast<float>(cursorY_), static_cast<float>(cursorX_ + w),
                     static_cast<float>(cursorY_ + h)) / static_cast<float>(kSize);
    g.visible = true;
    cursorX_ += w + 1;
    changes_.Mark(cursorY_, cursorY_ + h);
    rowH_ = std::max(rowH_, h);
    return g;
}

// The reference survives later inserts, as unordered_map does not move its elements, but not a
// restart of the atlas, which clears the map. Use it before the next Get, as Layout does.
const Glyph& FontAtlas::Get(uint32_t cp, bool bold) {
    const uint64_t key = (static_cast<uint64_t>(bold) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    // Bake may clear glyphs_, so the new entry goes in only after it returns.
    Glyph g = Bake(cp, bold);
    return glyphs_[key] = g;
}

void PrepareSceneGlyphs(const Scene& scene, FontAtlas& atlas) {
    scene.ForEachObject([&atlas](GameObject& obj) {
        for (const Text* t : obj.GetComponents<Text>()) atlas.Prepare(t->text, t->bold);
    });
    // Counts and prices fill in only when the game starts.
    atlas.Prepare("0123456789", false);
    atlas.Prepare("0123456789", true);
}

float FontAtlas::Kern(uint32_t a, uint32_t b, bool bold) const {
    const Face* f = faces_[bold ? 1 : 0].get();
    if (!f) return 0.0f;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(a), static_cast<int>(b))) *
           f->emScale;
}

// Sums advances plus the kerning between neighbours; a prev of 0 means there is no left neighbour
// yet. Line breaks are not recognised here, so Layout splits the text first.
float FontAtlas::Measure(std::string_view text, bool bold) {
    float w = 0.0f;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = Utf8Next(text, i);
        if (prev) w += Kern(prev, cp, bold);
        w += Get(cp, bold).advance;
        prev = cp;
    }
    return w;
}

// Works in two passes: split the text into lines, then run a pen along each. lines_ holds views
// into text, so they are good only during this call.
glm::vec2 FontAtlas::Layout(const std::string& text, bool bold, float lineSpacing, float maxWidth,
                            std::vector<GlyphQuad>& quads, std::vector<float>* lineWidths,
                            std::vector<int>* lineOfQuad) {
    quads.clear();
    if (lineWidths) lineWidths->clear();
    if (lineOfQuad) lineOfQuad->clear();
    // Split into lines: hard breaks, then greedy wrapping at spaces. Each line is a piece of `text`.
    const std::string_view all(text);
    lines_.clear();
    size_t start = 0;
    // The <= gives empty text one empty line, and text ending in a line break a last empty one.
    while (start <= all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string_view::npos) nl = all.size();
        const std::string_view para = all.substr(start, nl - start);
        if (maxWidth > 0.0f && Measure(para, bold) > maxWidth) {
            // The line so far is para[lb, le); its words are joined by the spaces between them.
            size_t lb = 0, le = 0, p = 0;
            // With room for "aa bb" only, "aa bb cc" grows to [0, 5), then the third word is too
            // wide, so "aa bb" is stored and lb moves to 6. A single word wider than maxWidth is
            // not split and sticks out of its line.
            while (p < para.size()) {
                size_t sp = para.find(' ', p);
                if (sp == std::string_view::npos) sp = para.size();
                if (le == lb) {
                    lb = p;
                } else if (Measure(para.substr(lb, sp - lb), bold) > maxWidth) {
                    lines_.push_back(para.substr(lb, le - lb));
                    lb = p;
                }
                le = sp;
                p = sp + 1;
            }
            lines_.push_back(para.substr(lb, le - lb));
        } else {
            lines_.push_back(para);
        }
        start = nl + 1;
    }
    const float lh = lineHeight_ * lineSpacing;
    float blockW = 0.0f;
    for (size_t li = 0; li < lines_.size(); ++li) {
        float pen = 0.0f;
        const float baseline = -ascent_ - lh * static_cast<float>(li);
        uint32_t prev = 0;
        const std::string_view s = lines_[li];
        for (size_t i = 0; i < s.size();) {
            const uint32_t cp = Utf8Next(s, i);
            if (prev) pen += Kern(prev, cp, bold);
            const Glyph& g = Get(cp, bold);
            if (g.visible) {
                GlyphQuad q;
                // Glyph offsets run y down and quads y up, hence the subtraction: baseline -0.9,
                // offset -0.7 and height 0.8 give a quad from -1.0 to -0.2.
                q.min = {pen + g.offset.x, baseline - g.offset.y - g.size.y};
                q.max = {pen + g.offset.x + g.size.x, baseline - g.offset.y};
                q.uv = g.uv;
                quads.push_back(q);
                if (lineOfQuad) lineOfQuad->push_back(static_cast<int>(li));
            }
            pen += g.advance;
            prev = cp;
        }
        if (lineWidths) lineWidths->push_back(pen);
        blockW = std::max(blockW, pen);
    }
    // Spacing stretches only the steps between lines: three lines of height 1 at spacing 1.5 make
    // 4. lines_ has at least one entry, so the subtraction cannot wrap.
    const float blockH = lineHeight_ + lh * static_cast<float>(lines_.size() - 1);
    return {blockW, blockH};
}

// text is read again on each pass, so out must be a different string. If nothing else fits, the
// ellipsis stands alone, even when it is wider than width.
void FontAtlas::ShortenToFit(const std::string& text, bool bold, float width, std::string& out) {
    out.assign(text);
    if (Measure(text, bold) <= width) return;
    static const std::string kEllipsis = "\xE2\x80\xA6";
    // Whole code points, dropped from the end until the rest and the ellipsis fit.
    size_t keep = text.size();
    while (keep > 0) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a character of several bytes
        // is dropped whole.
        do --keep; while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80);
        out.assign(text, 0, keep);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += kEllipsis;
        if (Measure(out, bold) <= width) return;
    }
    out = kEllipsis;
}

// Layout works at one em per unit, so the wrap width is divided by the font size going in and the
// block multiplied by it coming out. Empty text or a size of zero or less gives no quads and a
// zero block and origin.
FontAtlas::Fit FontAtlas::FitInRect(const std::string& s, bool bold, float size, float lineSpacing, float wrapWidth,
                                    TextAlign align, glm::vec2 rectMin, glm::vec2 rectSize, bool autoSize,
                                    std::vector<GlyphQuad>& quads, std::vector<float>* lineWidths,
                                    std::vector<int>* lineOfQuad) {
    Fit fit;
    fit.size = size;
    if (size <= 0.0f || s.empty()) {
        quads.clear();
        return fit;
    }
    fit.block = Layout(s, bold, lineSpacing, wrapWidth > 0 ? wrapWidth / size : 0.0f, quads, lineWidths, lineOfQuad) * size;
    if (autoSize && (fit.block.x > rectSize.x || fit.block.y > rectSize.y) && fit.block.x > 0 && fit.block.y > 0) {
        // The tighter side decides: a 200 x 20 block in a 100 x 40 rectangle gives k = 0.5. The
        // floor of 0.05 keeps the size above zero, so a tiny rectangle can still overflow.
        const float k = std::min(rectSize.x / fit.block.x, rectSize.y / fit.block.y);
        fit.size *= std::max(k, 0.05f);
        // A smaller font makes the wrap width larger in em, so lines may break elsewhere and the
        // quads have to be laid out again.
        fit.block = Layout(s, bold, lineSpacing, wrapWidth > 0 ? wrapWidth / fit.size : 0.0f, quads, lineWidths,
                           lineOfQuad) * fit.size;
    }
    const glm::vec2 topLeft(rectMin.x, rectMin.y + rectSize.y);
    fit.origin = topLeft + AlignBlock(align, rectSize, fit.block);
    return fit;
}

// Relies on TextAlign running row by row, three columns to a row. Value 4 is the centre: a 60 x 20
// block in a 100 x 40 rectangle moves by (20, -10). A centred block larger than the rectangle
// overhangs both sides equally.
glm::vec2 AlignBlock(TextAlign a, glm::vec2 rect, glm::vec2 block) {
    const int i = static_cast<int>(a);
    const int col = i % 3, row = i / 3;  // row 0 top, 2 bottom
    const float x = col == 0 ? 0.0f : (col == 1 ? (rect.x - block.x) * 0.5f : rect.x - block.x);
    const float y = row == 0 ? 0.0f : (row == 1 ? -(rect.y - block.y) * 0.5f : -(rect.y - block.y));
    return {x, y};
}

// Uses the column part of the same enum order: a line of 6 in a block of 10 shifts by 0, 2 or 4.
float AlignLine(TextAlign a, float blockWidth, float lineWidth) {
    const int col = static_cast<int>(a) % 3;
    return col == 0 ? 0.0f : (col == 1 ? (blockWidth - lineWidth) * 0.5f : blockWidth - lineWidth);
}

}  // namespace gf
