#include "platform/window/picture_rate.h"

#include <algorithm>

namespace gf {

void PictureRate::Wake(double now) {
    livelyUntil_ = std::max(livelyUntil_, now + kLivelySeconds);
}

bool PictureRate::Draw(double now, int fps) {
    // A new screen's rate (the menu after a match, a match after the menu) starts lively too.
    if (fps != lastFps_) {
        lastFps_ = fps;
        Wake(now);
    }
    const bool every = always || fps <= 0 || fps > kCalmScreensUpTo || now < livelyUntil_;
    const int spacing = every ? 1 : std::max(1, fps / kCalmPictures);
    if (++sinceShown_ < spacing) return false;
    sinceShown_ = 0;
    return true;
}

}  // namespace gf
