/*
 * Two separate generators with small state, and the draws built on them. In the first, integer
 * ranges, floats and sphere points all draw through NextU32, so the same seed repeats the same
 * results only if the calls come in the same order. The second steps a 64-bit counter and
 * scrambles it for each draw.
 */
#include "platform/core/random.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace gf {

void Random::Seed(uint32_t seed) {
    // Spread the seed over the four words the same way every time.
    x_ = seed;
    y_ = x_ * 1812433253u + 1u;
    z_ = y_ * 1812433253u + 1u;
    w_ = z_ * 1812433253u + 1u;
    if ((x_ | y_ | z_ | w_) == 0) w_ = 1;
}

uint32_t Random::NextU32() {
    uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because max - min can overflow an int: from -2000000000 to 2000000000 the span
    // is 4000000000.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextU32() % span));
}

float Random::value() { return static_cast<float>(NextU32() & 0x7FFFFFu) / static_cast<float>(0x7FFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        const float l = glm::length(p);
        // Redrawn near the centre, where dividing by a tiny length would be inexact or divide by
        // zero.
        if (l > 1e-4f) return p / l;
    }
}

SystemRandom::SystemRandom(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}

int SystemRandom::Next(int n) {
    if (n <= 0) return 0;
    // splitmix64, then an unbiased bounded draw
    const uint64_t bound = static_cast<uint64_t>(n);
    // The limit is a multiple of bound; draws from it upwards are thrown away, so the modulo
    // favours no result.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        if (z < limit) return static_cast<int>(z % bound);
    }
}

} // namespace gf
