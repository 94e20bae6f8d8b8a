#include "content/flag_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gf {

namespace {

constexpr int SUBSAMPLES = 4;  // per axis, for the edge antialiasing

Rgba8 StripeColor(const FlagDesign& d, float t) {
    if (d.colors.empty()) return {0, 0, 0, 0};
    if (d.layout == FlagDesign::Layout::Solid || d.colors.size() == 1) return d.colors.front();
    const size_t n = d.colors.size();
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) total += i < d.weights.size() ? d.weights[i] : 1.0f;
    float edge = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        edge += (i < d.weights.size() ? d.weights[i] : 1.0f) / total;
        if (t < edge) return d.colors[i];
    }
    return d.colors.back();
}

// Point inside a five-pointed star, point up, centred at the origin with outer radius r.
bool InsideStar(float x, float y, float r) {
    constexpr float pi = std::numbers::pi_v<float>;
    const float inner = r * 0.381966f;  // the regular pentagram's ratio
    const float a = std::atan2(x, -y);  // 0 at the top point, y grows downwards
    const float dist = std::hypot(x, y);
    // Fold the angle into one point's wedge [0, 36 deg].
    const float wedge = 2.0f * pi / 5.0f;
    float f = std::fmod(std::fabs(a), wedge);
    if (f > wedge * 0.5f) f = wedge - f;
    // Edge from the tip (r, 0) to the inner corner (inner, 36 deg), in polar form.
    const float half = wedge * 0.5f;
    const float tx = r, ty = 0.0f;
    const float cx = inner * std::cos(half), cy = inner * std::sin(half);
    const float px = dist * std::cos(f), py = dist * std::sin(f);
    // Inside when on the origin's side of the edge line.
    const float cross = (cx - tx) * (py - ty) - (cy - ty) * (px - tx);
    return cross >= 0.0f;
}

bool InsideEmblem(const FlagEmblem& e, float aspect, float u, float v) {
    // Work in units of the flag's height so circles stay round on any aspect.
    const float x = (u - e.x) * aspect;
    const float y = v - e.y;
    const float half = e.size * 0.5f;
    switch (e.shape) {
    case FlagEmblem::Shape::Circle: return x * x + y * y <= e.size * e.size;
    case FlagEmblem::Shape::Star: return InsideStar(x, y, e.size);
    case FlagEmblem::Shape::NordicCross:
        return std::fabs(x) <= half || std::fabs(y) <= half;
    case FlagEmblem::Shape::Cross: {
        const float arm = e.length > 0.0f ? e.length : 1e9f;
        return (std::fabs(x) <= half && std::fabs(y) <= arm) || (std::fabs(y) <= half && std::fabs(x) <= arm);
    }
    }
    return false;
}

} // namespace

Rgba8 FlagColorAt(const FlagDesign& design, float u, float v) {
    Rgba8 c = StripeColor(design, design.layout == FlagDesign::Layout::Vertical ? u : v);
    const float aspect = design.aspect > 0.0f ? design.aspect : 1.5f;
    for (const auto& e : design.emblems)
        if (InsideEmblem(e, aspect, u, v)) c = e.color;
    return c;
}

std::vector<uint8_t> PaintFlag(const FlagDesign& design, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    constexpr int samples = SUBSAMPLES * SUBSAMPLES;
    auto at = [&](int px, int py, int sx, int sy) {
        const float u = (px + (sx + 0.5f) / SUBSAMPLES) / width;
        const float v = (py + (sy + 0.5f) / SUBSAMPLES) / height;
        return FlagColorAt(design, u, v);
    };
    constexpr int last = SUBSAMPLES - 1;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            uint8_t* p = &out[(static_cast<size_t>(py) * width + px) * 4];
            // Most pixels lie inside one stripe or emblem: when the four outer samples agree the
            // pixel is taken as plain (nothing on these flags is finer than a pixel).
            const Rgba8 c0 = at(px, py, 0, 0);
            if (at(px, py, last, 0) == c0 && at(px, py, 0, last) == c0 && at(px, py, last, last) == c0) {
                std::copy(c0.begin(), c0.end(), p);
                continue;
            }
            std::array<int, 4> sum{};
            for (int sy = 0; sy < SUBSAMPLES; ++sy) {
                for (int sx = 0; sx < SUBSAMPLES; ++sx) {
                    const Rgba8 c = at(px, py, sx, sy);
                    for (int k = 0; k < 4; ++k) sum[k] += c[k];
                }
            }
            for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>((sum[k] + samples / 2) / samples);
        }
    }
    return out;
}

} // namespace gf
