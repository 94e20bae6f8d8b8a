#pragma once
// Sounds kept as 16-bit samples (32767 is full scale): half the memory of floats, and to the ear the
// same sound, its rounding 96 dB below full scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gf {

constexpr float kPcm16Unit = 1.0f / 32767.0f;

inline int16_t ToPcm16(float sample) {
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

inline std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = ToPcm16(samples[i]);
    return out;
}

} // namespace gf
