#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace gf {

Limiter::Limiter(float ceiling, float releaseSeconds, int sampleRate)
    : ceiling_(ceiling), release_(std::exp(-1.0f / (releaseSeconds * static_cast<float>(sampleRate)))) {
    needed_.fill(1.0f);
    held_.fill(1.0f);
}

void Limiter::Process(float& left, float& right) {
    const float peak = std::max(std::abs(left), std::abs(right));
    needed_[static_cast<size_t>(at_)] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    // The lowest gain any frame of the window needs; held, then released slowly.
    float lowest = 1.0f;
    for (float g : needed_) lowest = std::min(lowest, g);
    envelope_ = std::min(lowest, 1.0f - (1.0f - envelope_) * release_);
    // Averaged over the window, the gain reaches each peak's need exactly as that peak leaves the delay.
    heldSum_ += envelope_ - held_[static_cast<size_t>(at_)];
    held_[static_cast<size_t>(at_)] = envelope_;
    const float gain = std::min(1.0f, heldSum_ / static_cast<float>(kLookAhead));

    delay_[2 * static_cast<size_t>(at_)] = left;
    delay_[2 * static_cast<size_t>(at_) + 1] = right;
    const size_t oldest = 2 * static_cast<size_t>((at_ + 1) % kLookAhead);
    left = delay_[oldest] * gain;
    right = delay_[oldest + 1] * gain;
    at_ = (at_ + 1) % kLookAhead;
}

} // namespace gf
