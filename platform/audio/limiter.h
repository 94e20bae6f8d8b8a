#pragma once
// A look-ahead peak limiter for the final mix. The sound is delayed by a little over a millisecond
// while the gain comes down smoothly in time for each peak, so peaks stay under the ceiling without
// the crackle of a gain that jumps on the peak itself; the gain then recovers slowly.
#include <array>

namespace gf {

class Limiter {
public:
    static constexpr int kLookAhead = 64;  // frames: 1.3 ms at 48 kHz

    Limiter(float ceiling, float releaseSeconds, int sampleRate);
    // One stereo frame in; out comes the frame of kLookAhead - 1 frames ago, never above the ceiling.
    void Process(float& left, float& right);

private:
    float ceiling_;
    float release_;  // per frame, towards no reduction
    std::array<float, 2 * kLookAhead> delay_{};
    std::array<float, kLookAhead> needed_{};  // the gain each frame in the window asks for
    std::array<float, kLookAhead> held_{};    // the held-down gain, box-averaged
    float heldSum_ = static_cast<float>(kLookAhead);
    float envelope_ = 1.0f;
    int at_ = 0;
};

} // namespace gf
