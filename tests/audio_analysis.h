#pragma once
// Listening to the mix in tests: a capturing sink, a WAV reader, levels in dBFS and a spectrum split
// into three bands (low, mid, high).
#include "platform/audio/audio_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace gf::test {

constexpr int kRate = 48000;

// Keeps every frame it is handed (interleaved stereo).
class CaptureSink : public AudioSink {
public:
    std::vector<float>& samples;
    explicit CaptureSink(std::vector<float>& into) : samples(into) {}
    void Write(const float* stereo, int frames) override { samples.insert(samples.end(), stereo, stereo + 2 * frames); }
};

// A 16-bit stereo PCM WAV as floats, interleaved; empty when the file is not one.
inline std::vector<float> ReadWav(const std::string& path, int* rate = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return {};
    if (u16(20) != 1 || u16(22) != 2 || u16(34) != 16 || std::memcmp(bytes.data() + 36, "data", 4) != 0) return {};
    if (rate) *rate = static_cast<int>(u32(24));
    const size_t n = std::min<size_t>(u32(40), bytes.size() - 44) / 2;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        int16_t s = 0;
        std::memcpy(&s, bytes.data() + 44 + 2 * i, 2);
        out[i] = static_cast<float>(s) / 32768.0f;
    }
    return out;
}

inline float Db(double linear) { return static_cast<float>(20.0 * std::log10(std::max(linear, 1e-12))); }

// RMS of both channels over frames [from, to).
inline double Rms(const std::vector<float>& stereo, size_t from, size_t to) {
    to = std::min(to, stereo.size() / 2);
    if (to <= from) return 0.0;
    double e = 0.0;
    for (size_t i = 2 * from; i < 2 * to; ++i) e += static_cast<double>(stereo[i]) * stereo[i];
    return std::sqrt(e / static_cast<double>(2 * (to - from)));
}

inline float Peak(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, stereo.size() / 2);
    float p = 0.0f;
    for (size_t i = 2 * from; i < 2 * to; ++i) p = std::max(p, std::abs(stereo[i]));
    return p;
}

// The first frame at or after `from` whose 1 ms level exceeds `thresholdDb`; SIZE_MAX when none does.
inline size_t Onset(const std::vector<float>& stereo, size_t from, float thresholdDb) {
    const size_t win = kRate / 1000;
    for (size_t f = from; f + win <= stereo.size() / 2; f += win / 4)
        if (Db(Rms(stereo, f, f + win)) > thresholdDb) return f;
    return SIZE_MAX;
}

// Shares of the energy of frames [from, from + 8192) below 300 Hz, from 300 to 1500 Hz and above.
inline std::array<double, 3> BandShares(const std::vector<float>& stereo, size_t from) {
    constexpr size_t kN = 8192;
    std::vector<std::complex<double>> a(kN);
    for (size_t i = 0; i < kN; ++i) {
        const size_t f = from + i;
        const double s = 2 * f + 1 < stereo.size() ? 0.5 * (stereo[2 * f] + stereo[2 * f + 1]) : 0.0;
        a[i] = s * (0.5 - 0.5 * std::cos(6.283185307179586 * static_cast<double>(i) / (kN - 1)));
    }
    for (size_t i = 1, j = 0; i < kN; ++i) {
        size_t bit = kN >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= kN; len <<= 1) {
        const double angle = -6.283185307179586 / static_cast<double>(len);
        const std::complex<double> wl(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < kN; i += len) {
            std::complex<double> w(1.0);
            for (size_t j = 0; j < len / 2; ++j) {
                const auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
    std::array<double, 3> bands{};
    double total = 0.0;
    for (size_t k = 1; k < kN / 2; ++k) {
        const double hz = static_cast<double>(k) * kRate / kN, p = std::norm(a[k]);
        bands[hz < 300.0 ? 0 : hz < 1500.0 ? 1 : 2] += p;
        total += p;
    }
    for (double& b : bands) b = total > 0.0 ? b / total : 0.0;
    return bands;
}

} // namespace gf::test
