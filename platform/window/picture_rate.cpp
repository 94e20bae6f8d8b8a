#include "platform/window/picture_rate.h"

#include <algorithm>

namespace gf {

void PictureRate::Wake(double now) {
    livelyUntil_ = std::max(livelyUntil_, now + kLivelySeconds);
    Hold(now);
}

void PictureRate::Hold(double now) { restFrom_ = std::max(restFrom_, now + kRestAfterSeconds); }

bool PictureRate::MayRest(int fps) const {
    return settles && !always && fps > 0 && fps <= kCalmScreensUpTo;
}

float PictureRate::Ambience(double now, int fps) const {
    if (!MayRest(fps) || now <= restFrom_) return 1.0f;
    const double x = std::min((now - restFrom_) / kEaseSeconds, 1.0);
    // Eased out: the motion slows smoothly rather than stopping dead.
    return static_cast<float>(1.0 - x * x * (3.0 - 2.0 * x));
}

bool PictureRate::Draw(double now, int fps) {
    // A new screen's rate (the menu after a match, a match after the menu) starts lively too.
    if (fps != lastFps_) {
        lastFps_ = fps;
        Wake(now);
    }
    const bool every = always || fps <= 0 || fps > kCalmScreensUpTo || now < livelyUntil_;
    const bool resting = MayRest(fps) && now >= restFrom_ + kEaseSeconds + kSettleSeconds;
    const int spacing = every ? 1 : std::max(1, fps / (resting ? kRestPictures : kCalmPictures));
    if (++sinceShown_ < spacing) return false;
    sinceShown_ = 0;
    return true;
}

}  // namespace gf
