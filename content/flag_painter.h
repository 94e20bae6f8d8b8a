#pragma once
// Turns a flag design into an RGBA8 image (rows from the top), with antialiased edges.
#include "content/flag_design.h"

#include <cstdint>
#include <vector>

namespace gf {

// width * height * 4 bytes; empty when either size is not positive.
std::vector<uint8_t> PaintFlag(const FlagDesign& design, int width, int height);

// The colour of the design at (u, v) in [0, 1]^2, u across from the hoist, v down from the top.
Rgba8 FlagColorAt(const FlagDesign& design, float u, float v);

} // namespace gf
