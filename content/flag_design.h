#pragma once
// A country flag as data: stripes of colour with emblems on top, painted into an image on demand.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gf {

using Rgba8 = std::array<uint8_t, 4>;

struct FlagEmblem {
    enum class Shape { Circle, Cross, NordicCross, Star };
    Shape shape = Shape::Circle;
    Rgba8 color{255, 255, 255, 255};
    // Centre as fractions of width (x, from the hoist) and height (y, from the top).
    float x = 0.5f;
    float y = 0.5f;
    // Circle and star: radius; crosses: bar thickness. A fraction of the height.
    float size = 0.3f;
    // Cross only: half the length of each arm as a fraction of the height; 0 runs the bars edge to edge.
    float length = 0.0f;
};

struct FlagDesign {
    enum class Layout { Solid, Horizontal, Vertical };
    std::string code;  // ISO 3166 code
    std::string name;
    Layout layout = Layout::Solid;
    std::vector<Rgba8> colors;    // one per stripe; Solid uses the first
    std::vector<float> weights;   // relative stripe sizes; empty means equal
    std::vector<FlagEmblem> emblems;  // painted in order, later ones on top
    float aspect = 1.5f;          // width / height
};

} // namespace gf
