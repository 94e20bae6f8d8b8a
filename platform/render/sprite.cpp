/*
 * Paints the game's 2D pictures from code and packs them into one square atlas. Constructing
 * Sprites registers the built-in pictures: each goes through Allocate, which finds or reserves its
 * rectangle with Place, and then has its drawing stored in sources_ without being run. Pixels come
 * into being later, when Paint runs a drawing or copies stored image data, or when atlasPixels
 * does so for the whole atlas. The drawings use Painter, which turns signed distance functions and
 * rectangles into antialiased RGBA bytes. infos_ and sources_ run in parallel and share an index,
 * while byName_ points into infos_, so the three must change together.
 */
#include "platform/render/sprite.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace gf {

namespace {

// Sprite::name() returns a reference, so the empty name it falls back on has to be an object that
// outlives the call.
const std::string kEmptyName;

// Signed distances in pixels; negative inside.
float SdCircle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
// half reaches to the outer edge, with the corners rounded off inside it. At p = c + (half.x, 0),
// q.x equals r and the result is r - r = 0, so raising r does not enlarge the box. The min/max
// term supplies the negative distance deep inside, where both parts of q are below zero.
float SdRoundBox(glm::vec2 p, glm::vec2 c, glm::vec2 half, float r) {
    const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// A thick line with round ends: h is the place of the nearest point along a to b, held to 0..1 so
// that the ends become caps. r is half the thickness, and a and b must differ because their
// squared distance is the divisor.
float SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
float Cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
// Convex or concave polygon: distance to the outline, negative inside (even-odd).
float SdPolygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    // d stays a squared distance until the single square root at the end. The first vertex seeds
    // it, so the outline must not be empty.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // j trails i and starts at the last vertex, so the closing edge is measured too and callers do
    // not repeat the first point.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        // The vector from the nearest point of this edge to p. The division by the edge's squared
        // length means neighbouring vertices must not coincide.
        const glm::vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Each edge crossed by the horizontal line through p, on one side of it, flips the sign.
        // One end of the edge is tested with >= and the other with <, so a vertex shared by two
        // edges is not counted twice. An odd number of flips leaves s at -1, which means inside.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = Cross2(e, w) > 0.0f;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// Returns 2n points that alternate between radius r and r * inner. The first points straight up,
// since -90 degrees is up when y runs down; with n = 5 the points are 36 degrees apart. An inner
// of 1 puts them all on one circle.
std::vector<glm::vec2> StarPoints(glm::vec2 c, float r, float inner, int n, float turn = 0.0f) {
    std::vector<glm::vec2> v;
    for (int i = 0; i < 2 * n; ++i) {
        const float a = turn - glm::pi<float>() / 2 + static_cast<float>(i) * glm::pi<float>() / static_cast<float>(n);
        const float rr = (i % 2 == 0) ? r : r * inner;
        v.push_back(c + rr * glm::vec2(std::cos(a), std::sin(a)));
    }
    return v;
}

const Color kWhite = Colors::White;
const Color kGold = Rgb(0xFFC93C), kGoldDark = Rgb(0xE09B12), kGoldLight = Rgb(0xFFE58A);
const Color kWood = Rgb(0xB86B2E), kWoodDark = Rgb(0x7A4216);
const Color kSteel = Rgb(0x9AA6B8), kSteelDark = Rgb(0x5F6B7E);
const Color kInk = Rgb(0x2E3148);

// A small painter over one sprite's pixels (top row first, y down), in a buffer of its own size.
class Painter {
public:
    // Keeps a reference to the buffer, which must outlive the painter and already hold w * h * 4
    // bytes; nothing here resizes it.
    Painter(std::vector<uint8_t>& pixels, int w, int h) : pixels_(pixels), w_(w), h_(h) {}
    int w() const { return w_; }
    int h() const { return h_; }
    glm::vec2 size() const { return {float(w_), float(h_)}; }
    // Paints `color` over whatever is there where sdf < 0, antialiased over a pixel (or `soft` pixels).
    // The shape's distance function inlined into the loop: a call through std::function per pixel
    // would be most of the painting time in the browser.
    template <class Sdf>
    void Fill(const Sdf& sdf, Color color, float soft = 1.0f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Distances are taken at pixel centres, hence the half. Shape coordinates
                // therefore refer to pixel edges, and a 128 pixel picture has its middle at 64.
                const float d = sdf({x + 0.5f, y + 0.5f});
                // Coverage falls from 1 at -soft / 2 to 0 at +soft / 2 and is one half on the
                // outline. With soft = 18 and a radius of 14, a circle is solid out to 5 pixels
                // and gone at 23.
                const float cov = glm::clamp(0.5f - d / soft, 0.0f, 1.0f);
                if (cov > 0.0f) Blend(x, y, color, cov);
            }
    }
    void Rect(glm::vec2 min, glm::vec2 max, Color c) {
        // The loop bounds are clipped to the picture, so a rectangle may reach past its edges. The
        // far bound is rounded up to include a partly covered last pixel.
        for (int y = std::max(0, int(min.y)); y < std::min(h_, int(std::ceil(max.y))); ++y)
            for (int x = std::max(0, int(min.x)); x < std::min(w_, int(std::ceil(max.x))); ++x) {
                // Coverage is the overlapping area of pixel and rectangle. A left edge at 37.5
                // gives pixel 37 an overlap of 0.5 in x, so fractional edges come out blended
                // instead of snapped.
                const float cx = glm::clamp(std::min(max.x, x + 1.0f) - std::max(min.x, float(x)), 0.0f, 1.0f);
                const float cy = glm::clamp(std::min(max.y, y + 1.0f) - std::max(min.y, float(y)), 0.0f, 1.0f);
                Blend(x, y, c, cx * cy);
            }
    }
    // Multiplies the alpha everywhere by a mask (keeps shapes inside a rounded outline).
    template <class Sdf>
    void Mask(const Sdf& sdf) {
        // Only alpha is scaled and the colour bytes stay as they are, so this belongs after all
        // the painting it should cut; a later Fill could put pixels back outside the outline.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float cov = glm::clamp(0.5f - sdf({x + 0.5f, y + 0.5f}), 0.0f, 1.0f);
                uint8_t* px = Px(x, y);
                px[3] = static_cast<uint8_t>(std::lround(px[3] * cov));
            }
    }

private:
    // Rows are stored top first with four bytes per pixel. x and y are not checked, so the loops
    // above keep them inside the picture.
    uint8_t* Px(int x, int y) { return &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4]; }
    // Source-over blending on straight alpha: the stored colour is not multiplied by its alpha.
    // White at coverage 0.5 over an empty pixel gives oa = 0.5 and a colour of 0.5 / 0.5 = 1,
    // stored as 255 with alpha 128, so soft edges do not darken.
    void Blend(int x, int y, Color c, float cov) {
        uint8_t* px = Px(x, y);
        const float sa = c.a * cov;
        const float da = px[3] / 255.0f;
        const float oa = sa + da * (1.0f - sa);
        for (int i = 0; i < 3; ++i) {
            const float dc = px[i] / 255.0f;
            // Dividing by the resulting alpha takes the weighting back out of the colour. When
            // that alpha is 0 there is no colour to recover, and 0 is stored instead of dividing
            // by zero.
            const float oc = oa > 0.0f ? (c[i] * sa + dc * da * (1.0f - sa)) / oa : 0.0f;
            px[i] = static_cast<uint8_t>(std::lround(glm::clamp(oc, 0.0f, 1.0f) * 255.0f));
        }
        px[3] = static_cast<uint8_t>(std::lround(glm::clamp(oa, 0.0f, 1.0f) * 255.0f));
    }
    std::vector<uint8_t>& pixels_;
    int w_, h_;
};

// Paints a flag (W × H pixels) into `p`.
void PaintFlagDesc(Painter& p, const FlagDesc& flag) {
    // Works in layers, each over the one before: stripes, canton, emblems in list order, and last
    // the rounded mask. Positions in the description are fractions of the flag, scaled here to
    // pixels.
    const int W = p.w(), H = p.h();
    std::vector<Color> stripes = flag.stripes;
    if (stripes.empty()) stripes.push_back(kWhite);
    std::vector<float> weights = flag.stripeWeights;
    // Weights count only when there is exactly one per stripe; any other number is replaced by
    // equal stripes.
    if (weights.size() != stripes.size()) weights.assign(stripes.size(), 1.0f);
    float total = 0.0f;
    // Negative weights count as zero, here and in the stripe length below, so the lengths still
    // add up to the whole flag. If nothing positive remains, all stripes become equal, which also
    // keeps the later division away from zero.
    for (float wgt : weights) total += std::max(wgt, 0.0f);
    if (total <= 0.0f) { weights.assign(stripes.size(), 1.0f); total = float(stripes.size()); }
    const bool horizontal = flag.direction == FlagDesc::Stripes::Horizontal;
    float at = 0.0f;
    for (size_t i = 0; i < stripes.size(); ++i) {
        // A stripe's share of the flag's height or width. Weights 1, 2, 1 over a height of 64 give
        // stripes of 16, 32 and 16 pixels, with at moving on to 16, 48 and 64.
        const float len = (horizontal ? H : W) * std::max(weights[i], 0.0f) / total;
        if (horizontal) p.Rect({0, at}, {float(W), at + len}, stripes[i]);
        else p.Rect({at, 0}, {at + len, float(H)}, stripes[i]);
        at += len;
    }
    // The canton starts at the top left corner, and its size is given as fractions of the flag's
    // width and height.
    if (flag.canton) p.Rect({0, 0}, {W * flag.cantonSize.x, H * flag.cantonSize.y}, flag.cantonColor);
    for (const auto& e : flag.emblems) {
        const glm::vec2 c(e.center.x * W, e.center.y * H);
        // Emblem sizes are measured against the height alone, so a circle stays round whatever the
        // flag's proportions. For the crosses and the saltire, s is the thickness of the bars.
        const float s = e.size * H;
        using K = FlagDesc::Emblem::Kind;
        switch (e.kind) {
        case K::Circle: p.Fill([&](glm::vec2 q) { return SdCircle(q, c, s * 0.5f); }, e.color); break;
        case K::Ring:
            // The absolute distance to a circle, less a half width, makes a band. Here it runs
            // from 0.34 s to 0.5 s, so a ring has the same outer size as a Circle of equal size.
            p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, c, s * 0.42f)) - s * 0.08f; }, e.color);
            break;
        case K::Cross:
            p.Rect({0, c.y - s / 2}, {float(W), c.y + s / 2}, e.color);
            p.Rect({c.x - s / 2, 0}, {c.x + s / 2, float(H)}, e.color);
            break;
        case K::NordicCross:
            // The same two full-length bars as Cross. An upright set off to one side comes from
            // e.center, not from this case.
            p.Rect({0, c.y - s / 2}, {float(W), c.y + s / 2}, e.color);
            p.Rect({c.x - s / 2, 0}, {c.x + s / 2, float(H)}, e.color);
            break;
        case K::Saltire:
            p.Fill([&](glm::vec2 q) {
                // The smaller of two distances is the union of the shapes, so both diagonals are
                // painted in one pass.
                return std::min(SdSegment(q, {0, 0}, {float(W), float(H)}, s / 2), SdSegment(q, {0, float(H)}, {float(W), 0}, s / 2));
            }, e.color);
            break;
        case K::Star: {
            const auto pts = StarPoints(c, s * 0.5f, 0.4f, 5);
            p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts); }, e.color);
            break;
        }
        case K::Triangle: {
            // A hoist triangle: from the left edge to the centre point.
            const std::vector<glm::vec2> pts{{0, 0}, {c.x, c.y}, {0, float(H)}};
            p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts); }, e.color);
            break;
        }
        case K::Crescent:
            p.Fill([&](glm::vec2 q) {
                // Taking the larger of one distance and the negated other subtracts the second
                // shape. The cutting circle reaches 0.6 s to the right of the centre, past the
                // outer edge at 0.5 s, so the crescent opens to the right and is 0.26 s thick at
                // its left.
                return std::max(SdCircle(q, c, s * 0.5f), -SdCircle(q, c + glm::vec2(s * 0.18f, 0), s * 0.42f));
            }, e.color);
            break;
        case K::Diamond: {
            // Wider than tall: the half width is 0.75 s against a half height of 0.5 s.
            const std::vector<glm::vec2> pts{{c.x, c.y - s / 2}, {c.x + s * 0.75f, c.y}, {c.x, c.y + s / 2}, {c.x - s * 0.75f, c.y}};
            p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts); }, e.color);
            break;
        }
        case K::Square: p.Rect(c - glm::vec2(s / 2), c + glm::vec2(s / 2), e.color); break;
        }
    }
    // Softly rounded corners, like a sticker.
    p.Mask([&](glm::vec2 q) { return SdRoundBox(q, {W / 2.0f, H / 2.0f}, {W / 2.0f, H / 2.0f}, 6.0f); });
}


}  // namespace

// Turns the texture coordinates written by Allocate back into the top left pixel. The added half
// rounds to the nearest whole number, since the product may fall just short of it and int() would
// then drop a pixel.
glm::ivec2 SpriteInfo::corner() const {
    return {int(uv.x * Sprites::kAtlasSize + 0.5f), int(uv.y * Sprites::kAtlasSize + 0.5f)};
}

const std::string& Sprite::name() const { return info_ ? info_->name : kEmptyName; }

// The member initialisers must have given skyline_ its first segment by now, because Place finds
// no room on an empty skyline and each built-in would be left out.
Sprites::Sprites(Engine&) { DrawBuiltIns(); }
Sprites::~Sprites() = default;

// Bottom-left skyline packing: a picture goes where its lower edge ends highest, leftmost of equals,
// so short pictures fill the room beside tall ones and the atlas holds fewer rows.
bool Sprites::Place(int w, int h, glm::ivec2& at) {
    // The gap is added on the right and below only, which is enough to part neighbours because
    // each picture brings its own.
    const int ww = w + kGap, hh = h + kGap;
    size_t best = skyline_.size();
    int bestBottom = 0;
    // Only the picture itself has to fit the width; its gap may hang over the right edge, and end
    // is clipped for that reason below.
    for (size_t i = 0; i < skyline_.size() && skyline_[i].x + w <= kAtlasSize; ++i) {
        int y = 0;
        // The picture rests on the furthest down of the segments it spans. Over segments with y of
        // 40 and 64 it starts at row 64, and the space above it in the first is given up.
        for (size_t j = i; j < skyline_.size() && skyline_[j].x < skyline_[i].x + ww; ++j) y = std::max(y, skyline_[j].y);
        if (y + hh > kAtlasSize) continue;
        // The strict comparison keeps the earlier, leftmost candidate when two end at the same
        // row.
        if (best == skyline_.size() || y + hh < bestBottom) {
            best = i;
            bestBottom = y + hh;
            at = {skyline_[i].x, y};
        }
    }
    if (best == skyline_.size()) return false;
    // The segments under the picture and its gaps give way to one at its lower edge.
    const int end = std::min(at.x + ww, kAtlasSize);
    // Moves j past the segments that lie wholly under the picture; the first one reaching beyond
    // end is trimmed, not removed.
    size_t j = best;
    while (j < skyline_.size() && skyline_[j].x + skyline_[j].w <= end) ++j;
    if (j < skyline_.size() && skyline_[j].x < end) {
        // The width is reduced before x moves, since the amount depends on the old x. A segment at
        // 100 of width 50 with end at 120 becomes one at 120 of width 30.
        skyline_[j].w -= end - skyline_[j].x;
        skyline_[j].x = end;
    }
    skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(best), skyline_.begin() + static_cast<std::ptrdiff_t>(j));
    skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(best), {at.x, bestBottom, end - at.x});
    // Neighbours at the same height are joined so that the list stays short. The right one is
    // merged first, so the left merge below takes over the combined width.
    if (best + 1 < skyline_.size() && skyline_[best + 1].y == bestBottom) {
        skyline_[best].w += skyline_[best + 1].w;
        skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    if (best > 0 && skyline_[best - 1].y == bestBottom) {
        skyline_[best - 1].w += skyline_[best].w;
        skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(best));
    }
    // Counts the picture's own rows without the gap below it.
    usedHeight_ = std::max(usedHeight_, at.y + h);
    return true;
}

// Returns the entry for a name, or null when the atlas has no room. Callers must handle the null,
// then set the border and fill the source at the entry's index themselves. A known name with a new
// size gets a fresh entry and rectangle; the old entry stays, so Sprites already pointing to it
// keep working.
SpriteInfo* Sprites::Allocate(const std::string& name, int w, int h) {
    // Goes up on each call, before it is known whether a place was found.
    ++version_;
    if (auto it = byName_.find(name); it != byName_.end() && it->second->pixelSize == glm::ivec2(w, h)) {
        // Same size: drawn anew in place.
        SpriteInfo* info = it->second;
        ++info->generation;
        // The old source has to be cleared: Paint prefers stored pixels to a drawing, so leftover
        // pixels would hide a picture redefined with a painter.
        sources_[static_cast<size_t>(info->index)] = {};
        return info;
    }
    glm::ivec2 at(0);
    if (w > kAtlasSize || !Place(w, h, at)) {
        Log::Error("sprite atlas full; " + name + " is left out and shows as an empty picture");
        return nullptr;
    }
    infos_.push_back({});
    // This address is kept in byName_ and in the Sprites handed out, so infos_ must be a container
    // whose elements do not move when it grows.
    SpriteInfo* info = &infos_.back();
    info->name = name;
    info->pixelSize = {w, h};
    // The same number indexes sources_, which gains its matching element a few lines down. Adding
    // to one without the other would give pictures the wrong source.
    info->index = static_cast<int>(infos_.size()) - 1;
    const float s = 1.0f / kAtlasSize;
    // Left, top, right and bottom as fractions of the atlas side; corner() reverses the first two.
    info->uv = {at.x * s, at.y * s, (at.x + w) * s, (at.y + h) * s};
    byName_[name] = info;
    sources_.emplace_back();
    return info;
}

// An unknown name is logged and yields an empty Sprite, so callers always get a value; Has asks
// without a warning.
Sprite Sprites::Get(const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        Log::Warn("no sprite named \"" + name + "\"; an empty picture stands in");
        return Sprite();
    }
    return Sprite(it->second);
}

bool Sprites::Has(const std::string& name) const { return byName_.count(name) != 0; }

std::vector<std::string> Sprites::Names() const {
    std::vector<std::string> out;
    for (auto& i : infos_) out.push_back(i.name);
    return out;
}

// Fills rgba with exactly one picture, whatever it held before, so a caller can reuse the same
// buffer. Drawings are run afresh on each call and their result is not stored.
void Sprites::Paint(const SpriteInfo& info, std::vector<uint8_t>& rgba) const {
    const size_t bytes = static_cast<size_t>(info.pixelSize.x) * static_cast<size_t>(info.pixelSize.y) * 4;
    const Source& src = sources_[static_cast<size_t>(info.index)];
    if (!src.pixels.empty()) {
        rgba.assign(src.pixels.begin(), src.pixels.begin() + static_cast<std::ptrdiff_t>(bytes));
        return;
    }
    // Drawings start from fully transparent pixels. Without a painter, or when a painter gives too
    // few bytes, the picture simply stays empty.
    rgba.assign(bytes, 0);
    if (src.paint) src.paint(rgba, info.pixelSize.x, info.pixelSize.y);
}

// Rebuilds the whole atlas on each call by painting every picture, so the cost grows with their
// number. The returned reference is to a member that the next call overwrites.
const std::vector<uint8_t>& Sprites::atlasPixels() {
    composite_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    std::vector<uint8_t> rgba;
    for (const SpriteInfo& info : infos_) {
        Paint(info, rgba);
        const glm::ivec2 o = info.corner();
        const size_t row = static_cast<size_t>(info.pixelSize.x) * 4;
        // Copied row by row because a picture's rows are contiguous in its own buffer but lie
        // kAtlasSize pixels apart in the atlas. The gaps between pictures keep the zeros from
        // above.
        for (int y = 0; y < info.pixelSize.y; ++y)
            std::copy_n(&rgba[static_cast<size_t>(y) * row], row, &composite_[(static_cast<size_t>(o.y + y) * kAtlasSize + o.x) * 4]);
    }
    return composite_;
}

Sprite Sprites::DefineImage(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                            glm::vec4 border) {
    // Checked before Allocate, so a rejected picture takes no room in the atlas. The cast makes
    // the product size_t, so large sizes do not overflow int. Extra bytes are accepted, and only
    // the first width * height * 4 are kept.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Log::Warn("sprite " + name + ": pixel data does not match its size; an empty picture stands in");
        return Sprite();
    }
    SpriteInfo* info = Allocate(name, width, height);
    if (!info) return Sprite();
    info->border = border;
    sources_[static_cast<size_t>(info->index)].pixels.assign(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
    return Sprite(info);
}

// The painter is stored, not called. It runs each time Paint needs the picture, possibly more than
// once, so whatever it captures must stay valid for as long as the sprite is defined.
Sprite Sprites::DefineLazyImage(const std::string& name, int width, int height, ImagePainter paint, glm::vec4 border) {
    if (width <= 0 || height <= 0 || !paint) {
        Log::Warn("sprite " + name + ": no picture of that size can be drawn; an empty picture stands in");
        return Sprite();
    }
    SpriteInfo* info = Allocate(name, width, height);
    if (!info) return Sprite();
    info->border = border;
    sources_[static_cast<size_t>(info->index)].paint = [name, paint = std::move(paint)](std::vector<uint8_t>& out, int w, int h) {
        const std::vector<uint8_t> rgba = paint();
        // out arrives from Paint already sized and zeroed. Too little data leaves it untouched and
        // the picture transparent, while surplus data is ignored.
        if (rgba.size() < out.size()) {
            Log::Warn("sprite " + name + ": its painter gave " + std::to_string(rgba.size()) + " bytes for " +
                      std::to_string(w) + " x " + std::to_string(h) + " pixels; it shows empty");
            return;
        }
        std::copy_n(rgba.begin(), out.size(), out.begin());
    };
    return Sprite(info);
}

Sprite Sprites::DefineFlag(const std::string& name, const FlagDesc& flag) {
    constexpr int W = 96, H = 64;
    if (flag.stripes.empty()) Log::Warn("flag " + name + " has no stripes; drawn white");
    SpriteInfo* info = Allocate(name, W, H);
    if (!info) return Sprite();
    // The description is captured by copy, since the flag is painted after this call has returned
    // and the caller's object may be gone. PaintFlagDesc supplies the white stripe the warning
    // above speaks of.
    sources_[static_cast<size_t>(info->index)].paint = [flag](std::vector<uint8_t>& out, int w, int h) {
        Painter p(out, w, h);
        PaintFlagDesc(p, flag);
    };
    return Sprite(info);
}

// The five sports' icons for the map and the progress bar, and the badge over a locked sport.
template <class Make>
void DrawSportIcons(Make& make) {
    const Color ink = Rgb(0x2B2D42);
    make("sport_soccer", 128, 128, [=](Painter& p) {
        const glm::vec2 c(64, 64);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 60); }, ink);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 55); }, kWhite);
        const auto centre = StarPoints(c, 20, 1.0f, 5);  // a pentagon: every other point of a star
        std::vector<glm::vec2> pent;
        for (size_t i = 0; i < centre.size(); i += 2) pent.push_back(centre[i]);
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, pent); }, ink);
        for (const glm::vec2& v : pent) {
            // v lies 20 pixels from the centre, so the seam ends at 49. The dark patches below are
            // centred at 58 with radius 15 and reach in to 43, which hides the seam's end; the
            // larger-of test then cuts them to the ball's inner circle at 55.
            const glm::vec2 out = c + (v - c) * 2.45f;
            p.Fill([&](glm::vec2 q) { return SdSegment(q, v, out, 3.5f); }, ink);
            p.Fill([&](glm::vec2 q) { return std::max(SdCircle(q, c + (v - c) * 2.9f, 15), SdCircle(q, c, 55)); }, ink);
        }
    });
    make("sport_basketball", 128, 128, [=](Painter& p) {
        const glm::vec2 c(64, 64);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 60); }, Rgb(0x9A4A12));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 55); }, Rgb(0xF28C28));
        const Color seam = Rgb(0x5A2A0A);
        p.Fill([&](glm::vec2 q) {
            const float lines = std::min(std::abs(q.x - 64) - 2.5f, std::abs(q.y - 64) - 2.5f);
            // Two large circles centred outside the ball: with radius 56 about x = -6 and x = 134,
            // they cross the middle row at x = 50 and x = 78. Seams are 5 pixels wide, and the
            // last line trims them to the ball.
            const float curves = std::min(std::abs(SdCircle(q, {-6, 64}, 56)) - 2.5f, std::abs(SdCircle(q, {134, 64}, 56)) - 2.5f);
            return std::max(std::min(lines, curves), SdCircle(q, c, 55));
        }, seam);
    });
    make("sport_bowling", 128, 128, [=](Painter& p) {
        const Color red = Rgb(0xE63946);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {64, 64}, 60); }, Rgb(0x4B2E83));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {64, 64}, 55); }, Rgb(0x8E6CEF));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {46, 82}, 26); }, Rgb(0x1D3557));
        p.Fill([&](glm::vec2 q) { return std::min(SdCircle(q, {39, 73}, 4), std::min(SdCircle(q, {51, 70}, 4), SdCircle(q, {46, 85}, 4))); }, Rgb(0x0B1A2E));
        // The pin's shape is a single distance function, reused for its outline, its body and its
        // bands, so changing it here moves all of them together.
        auto pin = [](glm::vec2 q) {
            const float head = SdCircle(q, {84, 30}, 11);
            const float neck = SdRoundBox(q, {84, 46}, {6, 10}, 4);
            const float body = SdCircle(q, {84, 80}, 20);
            const float base = SdRoundBox(q, {84, 96}, {14, 10}, 5);
            return std::min(std::min(head, neck), std::min(body, base));
        };
        // Subtracting 3 from a distance grows the shape by 3 pixels, which leaves a dark rim once
        // the white pin is painted over it.
        p.Fill([&](glm::vec2 q) { return pin(q) - 3.0f; }, ink);
        p.Fill(pin, kWhite);
        // The larger of the two distances keeps only what lies in both, so the red band covers
        // rows 42 to 48 inside the pin and does not spill past it.
        p.Fill([&](glm::vec2 q) { return std::max(pin(q), std::abs(q.y - 45) - 3.0f); }, red);
        p.Fill([&](glm::vec2 q) { return std::max(pin(q), std::abs(q.y - 54) - 3.0f); }, red);
    });
    make("sport_pool", 128, 128, [=](Painter& p) {
        const glm::vec2 c(64, 64);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 60); }, Rgb(0x1E88E5));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 55); }, Rgb(0x4FC3F7));
        p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, c, 36)) - 13; }, kWhite);
        p.Fill([&](glm::vec2 q) {
            const glm::vec2 d = q - c;
            const float a = std::atan2(d.y, d.x) + glm::pi<float>() / 4;
            // A plain switch between -1 and 1 instead of a distance: -1 gives full coverage and 1
            // gives none. With the 45 degree turn the test passes within about 27 degrees of
            // right, down, left and up, leaving white between.
            const float band = std::abs(std::sin(2.0f * a)) > 0.6f ? -1.0f : 1.0f;  // four red quarters
            return std::max(std::abs(SdCircle(q, c, 36)) - 13, band);
        }, Rgb(0xE63946));
    });
    make("sport_golf", 128, 128, [=](Painter& p) {
        const glm::vec2 c(64, 64);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 60); }, Rgb(0x2E7D32));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 55); }, Rgb(0x66BB6A));
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 100}, {22, 7}, 7); }, Rgb(0x1B3A1C));
        p.Fill([&](glm::vec2 q) { return SdSegment(q, {64, 100}, {64, 22}, 3); }, kWhite);
        const std::vector<glm::vec2> flag{{66, 20}, {100, 32}, {66, 44}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, flag); }, Rgb(0xE63946));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {40, 94}, 9); }, kWhite);
    });
    make("lock_badge", 128, 128, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {64, 64}, 62); }, Color(0.12f, 0.13f, 0.2f, 0.62f));
        // A ring from radius 13.5 to 26.5 with everything below row 58 cut away. The two straight
        // legs that follow span 37.5 to 50.5 and 77.5 to 90.5, exactly the ring's width on each
        // side, so the parts join without a step.
        p.Fill([&](glm::vec2 q) { return std::max(std::abs(SdCircle(q, {64, 52}, 20)) - 6.5f, q.y - 58); }, kSteel);
        p.Rect({37.5f, 52}, {50.5f, 64}, kSteel);
        p.Rect({77.5f, 52}, {90.5f, 64}, kSteel);
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 80}, {32, 24}, 7); }, Rgb(0xD9DEE8));
        p.Fill([&](glm::vec2 q) { return std::min(SdCircle(q, {64, 76}, 6.5f), SdSegment(q, {64, 76}, {64, 90}, 3)); }, kInk);
    });
}

void Sprites::DrawBuiltIns() {
    // Each picture is kept as its drawing, run when a renderer first needs it: the lambdas below
    // capture by value, as they outlive this function.
    auto make = [&](const std::string& name, int w, int h, std::function<void(Painter&)> draw,
                    glm::vec4 border = glm::vec4(0.0f)) {
        SpriteInfo* info = Allocate(name, w, h);
        // With the atlas full, the picture is skipped after Allocate has logged it, and the
        // remaining ones are still tried.
        if (!info) return;
        info->border = border;
        // The Painter is built for the length of one drawing, around the buffer Paint supplies.
        // The drawing itself is moved into the stored source and can run many times.
        sources_[static_cast<size_t>(info->index)].paint = [draw = std::move(draw)](std::vector<uint8_t>& out, int pw, int ph) {
            Painter p(out, pw, ph);
            draw(p);
        };
    };
    // Half the picture's size, which serves both as its centre and as the half extent of a shape
    // that fills it.
    auto whole = [](Painter& p) { return glm::vec2(p.w() / 2.0f, p.h() / 2.0f); };

    make("white", 8, 8, [](Painter& p) { p.Rect({0, 0}, p.size(), kWhite); });
    // The border of 48 is slightly more than the corner radius of 46, so the rounding lies wholly
    // within the border. Change the two together.
    make("panel", 128, 128, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdRoundBox(q, whole(p), whole(p), 46); }, kWhite); }, glm::vec4(48));
    make("panel_small", 64, 64, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdRoundBox(q, whole(p), whole(p), 22); }, kWhite); }, glm::vec4(24));
    make("panel_outline", 128, 128, [=](Painter& p) {
        // The band lies 5 pixels to each side of a box drawn in by 5. Its outer edge therefore has
        // half extent 59 + 5 = 64 and corner radius 41 + 5 = 46, matching the panel above.
        p.Fill([&](glm::vec2 q) { return std::abs(SdRoundBox(q, whole(p), whole(p) - 5.0f, 41)) - 5.0f; }, kWhite);
    }, glm::vec4(48));
    make("pill", 128, 128, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdRoundBox(q, whole(p), whole(p), 63.5f); }, kWhite); }, glm::vec4(63));
    make("circle", 128, 128, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdCircle(q, whole(p), 63.5f); }, kWhite); });
    make("ring", 128, 128, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, whole(p), 56)) - 8; }, kWhite); });
    make("soft_circle", 64, 64, [=](Painter& p) {
        // The fade reaches zero 23 pixels from the centre, within the 32 available, so the glow is
        // not cut off at the picture's edge.
        p.Fill([&](glm::vec2 q) { return SdCircle(q, whole(p), 14); }, kWhite, 18.0f);
    });
    make("shadow", 64, 64, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdCircle(q, whole(p), 12); }, Colors::Black, 20.0f); });

    // Quarter dial centred on the bottom-left corner.
    make("gauge_dial", 256, 256, [=](Painter& p) {
        const glm::vec2 c(0, 256);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 254); }, Rgb(0x2E3148));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 240); }, Rgb(0x3D4160));
        for (int i = 0; i <= 9; ++i) {
            // Ten marks, 10 degrees apart, from straight up (i = 0) round to the right (i = 9).
            // The sine goes to x and the negated cosine to y because the angle is measured from
            // the vertical and y runs down.
            const float a = float(i) / 9.0f * glm::pi<float>() / 2;
            const glm::vec2 dir(std::sin(a), -std::cos(a));
            // Marks 0, 3, 6 and 9 are longer and thicker than the rest.
            const float inner = i % 3 == 0 ? 196.0f : 212.0f;
            p.Fill([&](glm::vec2 q) { return SdSegment(q, c + dir * inner, c + dir * 232.0f, i % 3 == 0 ? 4.0f : 2.5f); }, kWhite);
        }
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 28); }, Rgb(0x24263A));
    });
    make("gauge_band", 256, 256, [=](Painter& p) {
        // Shares the dial's size and centre, so the two line up when laid over each other. It
        // covers radii 194 to 238, which takes in the dial's marks from 196 to 232.
        p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, {0, 256}, 216)) - 22; }, kWhite);
    });
    make("needle", 32, 200, [=](Painter& p) {
        const std::vector<glm::vec2> pts{{16, 4}, {25, 184}, {7, 184}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts) - 1.5f; }, kWhite);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {16, 184}, 12); }, kWhite);
    });

    make("arrow_right", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return std::min(SdSegment(q, {34, 18}, {64, 48}, 9), SdSegment(q, {64, 48}, {34, 78}, 9)); }, kWhite);
    });
    make("arrow_left", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return std::min(SdSegment(q, {62, 18}, {32, 48}, 9), SdSegment(q, {32, 48}, {62, 78}, 9)); }, kWhite);
    });
    make("arrow_up", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return std::min(SdSegment(q, {18, 62}, {48, 32}, 9), SdSegment(q, {48, 32}, {78, 62}, 9)); }, kWhite);
    });
    make("check", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return std::min(SdSegment(q, {20, 50}, {40, 70}, 9), SdSegment(q, {40, 70}, {76, 28}, 9)); }, kWhite);
    });
    make("cross", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return std::min(SdSegment(q, {24, 24}, {72, 72}, 9), SdSegment(q, {72, 24}, {24, 72}, 9)); }, kWhite);
    });
    make("play", 96, 96, [=](Painter& p) {
        const std::vector<glm::vec2> pts{{30, 18}, {78, 48}, {30, 78}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts) - 4; }, kWhite);
    });
    make("retry", 96, 96, [=](Painter& p) {
        const glm::vec2 c(48, 50);
        p.Fill([&](glm::vec2 q) {
            const float ring = std::abs(SdCircle(q, c, 28)) - 8;
            // A square over columns 46 to 78 and rows 8 to 40, subtracted from the ring to open it
            // where the arrow head goes.
            const float gap = SdRoundBox(q, {62, 24}, {16, 16}, 0);
            return std::max(ring, -gap);
        }, kWhite);
        const std::vector<glm::vec2> head{{56, 4}, {80, 24}, {54, 40}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, head); }, kWhite);
    });
    make("gear", 96, 96, [=](Painter& p) {
        const glm::vec2 c(48, 48);
        p.Fill([&](glm::vec2 q) {
            const glm::vec2 d = q - c;
            const float a = std::atan2(d.y, d.x);
            // The outer radius swings between 22 and 38 eight times a turn. Doubling the cosine
            // before clamping flattens the tops and the valleys, which gives teeth instead of
            // waves. The next line cuts out the hole of radius 12.
            const float teeth = 30.0f + 8.0f * glm::clamp(std::cos(a * 8.0f) * 2.0f, -1.0f, 1.0f);
            return std::max(glm::length(d) - teeth, -(glm::length(d) - 12.0f));
        }, kWhite);
    });
    make("car", 160, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) {
            const float body = SdRoundBox(q, {80, 56}, {72, 18}, 12);
            const float roof = SdRoundBox(q, {76, 32}, {38, 18}, 14);
            return std::min(body, roof);
        }, kWhite);
        p.Fill([&](glm::vec2 q) { return std::min(SdCircle(q, {38, 76}, 16), SdCircle(q, {122, 76}, 16)); }, Colors::Clear);
        for (float x : {38.0f, 122.0f}) {
            p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, {x, 76}, 14)) - 4; }, kWhite);
        }
    });
    make("glow_rays", 256, 256, [=](Painter& p) {
        const glm::vec2 c(128, 128);
        p.Fill([&](glm::vec2 q) {
            const glm::vec2 d = q - c;
            const float a = std::atan2(d.y, d.x);
            // Not a true distance, but negative inside twelve rays, where the cosine exceeds 0.3.
            // Scaling by the radius strengthens it outwards: along a ray's middle it is -1.4 at 10
            // pixels, and past about 21 pixels it drops below -3, where the softness of 6 gives
            // full coverage.
            const float ray = (std::cos(a * 12.0f) - 0.3f) * -glm::length(d) * 0.2f;
            return std::max(ray, glm::length(d) - 126.0f);
        }, Color(1, 1, 1, 0.55f), 6.0f);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 20); }, Color(1, 1, 1, 0.8f), 40.0f);
    });
    make("tap_hand", 96, 128, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) {
            const float finger = SdSegment(q, {40, 22}, {40, 70}, 11);
            const float palm = SdRoundBox(q, {54, 92}, {30, 28}, 18);
            return std::min(finger, palm);
        }, kWhite);
    });
    make("speaker", 96, 96, [=](Painter& p) {
        const std::vector<glm::vec2> cone{{16, 36}, {32, 36}, {52, 18}, {52, 78}, {32, 60}, {16, 60}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, cone) - 2; }, kWhite);
        // Two sound waves: rings cut to a wedge in front of the cone.
        const glm::vec2 c(52, 48);
        p.Fill([&](glm::vec2 q) {
            const float waves = std::min(std::abs(SdCircle(q, c, 14)) - 4, std::abs(SdCircle(q, c, 28)) - 4);
            // Keeps the part of the rings where the height off the axis is less than 1.1 times the
            // distance to the right, a wedge of about 48 degrees above and below.
            return std::max(waves, std::abs(q.y - c.y) - (q.x - c.x) * 1.1f);
        }, kWhite);
    });
    make("note", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) {
            const float heads = std::min(SdCircle(q, {30, 72}, 11), SdCircle(q, {68, 64}, 11));
            const float stems = std::min(SdSegment(q, {39, 72}, {39, 24}, 4), SdSegment(q, {77, 64}, {77, 16}, 4));
            const std::vector<glm::vec2> beam{{35, 20}, {81, 10}, {81, 24}, {35, 34}};
            return std::min({heads, stems, SdPolygon(q, beam)});
        }, kWhite);
    });
    // Shared by the plain and the gold star so that their outlines match; each drawing keeps its
    // own copy. The centre sits at 68, not 64, because a five-pointed star reaches further up than
    // down: here from row 8 to about 117.
    const auto starPts = StarPoints({64, 68}, 60, 0.45f, 5);
    make("star_white", 128, 128, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdPolygon(q, starPts) - 3; }, kWhite); });

    // Icons in colour.
    make("coin", 128, 128, [=](Painter& p) {
        const glm::vec2 c = whole(p);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c, 62); }, kGoldDark);
        // The face is moved up by 4, so the dark rim shows 2 pixels at the top and 10 at the
        // bottom and reads as thickness.
        p.Fill([&](glm::vec2 q) { return SdCircle(q, c - glm::vec2(0, 4), 56); }, kGold);
        p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, c - glm::vec2(0, 4), 40)) - 4; }, kGoldDark);
        const auto pts = StarPoints(c - glm::vec2(0, 4), 26, 0.45f, 5);
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts); }, kGoldLight);
    });
    make("star", 128, 128, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, starPts) - 3; }, kGoldDark);
        const auto inner = StarPoints({64, 66}, 50, 0.45f, 5);
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, inner); }, kGold);
    });
    // Copies of this lambda live on inside the stored drawings, long after this function returns.
    // Despite its [&] it uses only parameters and namespace constants; using a local variable in
    // it would leave a dangling reference. The same holds for tile below.
    auto chest = [&](Painter& p, bool open) {
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 86}, {54, 34}, 10); }, kWoodDark);
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 86}, {48, 28}, 6); }, kWood);
        if (open) {
            p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 54}, {46, 6}, 3); }, kGoldLight);
            p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 26}, {56, 18}, 12); }, kWoodDark);
        } else {
            p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 48}, {56, 22}, 14); }, kWoodDark);
            p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 48}, {50, 16}, 10); }, kWood);
        }
        // The strap starts at the top of the closed lid, 48 - 22 = 26, or just below the gap when
        // the chest is open.
        p.Rect({58, open ? 60.0f : 26.0f}, {70, 120}, kGold);
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, open ? 72.0f : 68.0f}, {12, 14}, 4); }, kGold);
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {64, open ? 72.0f : 68.0f}, 4); }, kWoodDark);
    };
    make("chest", 128, 128, [=](Painter& p) { chest(p, false); });
    make("chest_open", 128, 128, [=](Painter& p) { chest(p, true); });
    make("lock", 128, 128, [=](Painter& p) {
        // Built like the badge's lock but larger: the ring spans radii 19 to 37, and the legs at
        // 27 to 45 and 83 to 101 continue it down into the body.
        p.Fill([&](glm::vec2 q) { return std::max(std::abs(SdCircle(q, {64, 52}, 28)) - 9, q.y - 60); }, kSteelDark);
        p.Rect({27, 52}, {45, 70}, kSteelDark);
        p.Rect({83, 52}, {101, 70}, kSteelDark);
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 88}, {46, 34}, 10); }, kSteel);
        p.Fill([&](glm::vec2 q) { return std::min(SdCircle(q, {64, 82}, 9), SdSegment(q, {64, 82}, {64, 102}, 4)); }, kInk);
    });
    // Shop slots: a rounded tile with a darker lower lip, and the same tile locked.
    auto tile = [&](Painter& p, Color face, Color lip) {
        // Lip and face both begin at row 6, but the lip ends at 254 and the face at 238, so 16
        // pixels of the lip show along the bottom.
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {128, 130}, {124, 124}, 40); }, lip);
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {128, 122}, {124, 116}, 38); }, face);
    };
    make("slot", 256, 256, [=](Painter& p) { tile(p, kWhite, Rgb(0xC9CEDB)); });
    make("slot_lock", 256, 256, [=](Painter& p) {
        tile(p, Rgb(0xEEF1F7), Rgb(0xC9CEDB));
        // The lock icon at 0.9 scale in the middle.
        constexpr float s = 0.9f;
        // Maps a point of the tile back into the lock icon's 128 pixel square, placing that
        // square's middle on the centre of the tile's face. s being constexpr lets this lambda use
        // it without capturing it.
        auto at = [](glm::vec2 q) { return (q - glm::vec2(128, 122)) / s + glm::vec2(64, 64); };
        // Distances measured in the icon's coordinates are multiplied by s to become tile pixels
        // again, so the edges stay one pixel soft. The shapes repeat the numbers of the lock
        // picture and have to be changed along with it.
        p.Fill([&](glm::vec2 q) { const glm::vec2 l = at(q); return s * std::max(std::abs(SdCircle(l, {64, 52}, 28)) - 9, l.y - 60); }, kSteelDark);
        // The legs are boxes with no rounding here because Rect cannot go through the mapping;
        // centre 36 and half width 9 give the same 27 to 45 as in the lock.
        p.Fill([&](glm::vec2 q) { const glm::vec2 l = at(q); return s * std::min(SdRoundBox(l, {36, 61}, {9, 9}, 0), SdRoundBox(l, {92, 61}, {9, 9}, 0)); }, kSteelDark);
        p.Fill([&](glm::vec2 q) { return s * SdRoundBox(at(q), {64, 88}, {46, 34}, 10); }, kSteel);
        p.Fill([&](glm::vec2 q) { const glm::vec2 l = at(q); return s * std::min(SdCircle(l, {64, 82}, 9), SdSegment(l, {64, 82}, {64, 102}, 4)); }, kInk);
    });
    make("trophy", 128, 128, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, {30, 42}, 16)) - 5; }, kGoldDark);
        p.Fill([&](glm::vec2 q) { return std::abs(SdCircle(q, {98, 42}, 16)) - 5; }, kGoldDark);
        // The lower half of a circle of radius 40 forms the bowl. The rectangle that follows has
        // the same width, 24 to 104, and carries the sides straight up from row 30.
        p.Fill([&](glm::vec2 q) { return std::max(SdCircle(q, {64, 30}, 40), -(q.y - 30)); }, kGold);
        p.Rect({24, 14}, {104, 30}, kGold);
        p.Rect({56, 66}, {72, 96}, kGoldDark);
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 106}, {32, 10}, 4); }, kGoldDark);
    });
    make("gift", 128, 128, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 82}, {48, 38}, 8); }, Rgb(0xE8445A));
        p.Fill([&](glm::vec2 q) { return SdRoundBox(q, {64, 46}, {54, 12}, 6); }, Rgb(0xFF5E73));
        p.Rect({56, 34}, {72, 120}, kGold);
        p.Fill([&](glm::vec2 q) { return std::min(std::abs(SdCircle(q, {48, 24}, 12)) - 4, std::abs(SdCircle(q, {80, 24}, 12)) - 4); }, kGold);
    });
    make("map", 128, 128, [=](Painter& p) {
        const std::vector<glm::vec2> pts{{12, 24}, {44, 12}, {84, 24}, {116, 12}, {116, 104}, {84, 116}, {44, 104}, {12, 116}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, pts); }, Rgb(0xF3E3B5));
        p.Rect({42, 12}, {46, 106}, Rgb(0xC9B27A));
        p.Rect({82, 22}, {86, 116}, Rgb(0xC9B27A));
        p.Fill([&](glm::vec2 q) { return SdCircle(q, {66, 56}, 12); }, Rgb(0xE8445A));
    });
    make("cart", 128, 128, [=](Painter& p) {
        const std::vector<glm::vec2> basket{{28, 34}, {116, 34}, {100, 80}, {40, 80}};
        p.Fill([&](glm::vec2 q) { return SdPolygon(q, basket); }, Rgb(0x4DA3FF));
        p.Fill([&](glm::vec2 q) { return std::min(SdSegment(q, {8, 20}, {28, 24}, 5), SdSegment(q, {28, 24}, {44, 92}, 5)); }, kInk);
        p.Fill([&](glm::vec2 q) { return std::min(SdCircle(q, {50, 106}, 10), SdCircle(q, {96, 106}, 10)); }, kInk);
    });
    // A red bar struck across an icon: that thing is off. White-edged, so it reads over any icon.
    make("slash", 96, 96, [=](Painter& p) {
        p.Fill([&](glm::vec2 q) { return SdSegment(q, {18, 18}, {78, 78}, 10); }, kWhite);
        p.Fill([&](glm::vec2 q) { return SdSegment(q, {18, 18}, {78, 78}, 6); }, Rgb(0xFF4D5E));
    });
    make("flag_pole", 32, 128, [=](Painter& p) { p.Fill([&](glm::vec2 q) { return SdSegment(q, {16, 6}, {16, 122}, 4); }, kWhite); });
    // make is used only during this call; the drawings it stores do not hold on to it.
    DrawSportIcons(make);
}

}  // namespace gf
