#pragma once
// The engine's random generator (xorshift128) and the clock-seeded generator of the shuffle.
#include <cstdint>
#include <glm/vec3.hpp>

namespace gf {

class Random {
public:
    explicit Random(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextU32();
    // Integers: [min, max); returns min when max <= min.
    int Range(int min, int max);
    // Floats: [min, max], both ends included.
    float Range(float min, float max);
    float value();  // [0, 1]
    glm::vec3 insideUnitSphere();
    glm::vec3 onUnitSphere();

private:
    uint32_t x_, y_, z_, w_;
};

// `Next(n)` yields an integer in [0, n). Seeded from the clock in the window, from --seed headless.
class SystemRandom {
public:
    explicit SystemRandom(uint64_t seed);
    int Next(int n);

private:
    uint64_t state_;
};

} // namespace gf
