#pragma once
// Colours are linear RGBA floats 0..1; content usually writes them as 0xRRGGBB.
#include <cstdint>
#include <glm/vec4.hpp>

namespace gf {

using Color = glm::vec4;

constexpr Color Rgb(uint32_t rgb, float alpha = 1.0f) {
    return Color(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(rgb & 0xFF) / 255.0f, alpha);
}

namespace Colors {
constexpr Color White{1, 1, 1, 1};
constexpr Color Black{0, 0, 0, 1};
constexpr Color Clear{0, 0, 0, 0};
constexpr Color Red{1, 0, 0, 1};
constexpr Color Green{0, 1, 0, 1};
constexpr Color Yellow{1, 0.92f, 0.016f, 1};
}  // namespace Colors

}  // namespace gf
