/*
 * Feeds one pointer from mouse and fingers: the first finger down owns it until it lifts, and
 * meanwhile mouse events and other fingers are dropped.
 */
#include "platform/window/pointer_feed.h"

#include "platform/core/input.h"

namespace gf {

void PointerFeed::MouseDown(glm::vec2 px, bool fromTouch) {
    if (!fromTouch && !fingerDown_) pointer_.Press(px);
}
void PointerFeed::MouseUp(glm::vec2 px, bool fromTouch) {
    if (!fromTouch && !fingerDown_) pointer_.Release(px);
}
void PointerFeed::MouseMove(glm::vec2 px, bool fromTouch) {
    if (!fromTouch && !fingerDown_) pointer_.Move(px);
}
void PointerFeed::FingerDown(int64_t finger, glm::vec2 px) {
    if (fingerDown_) return;
    fingerDown_ = true;
    finger_ = finger;
    last_ = px;
    pointer_.Press(px);
}
void PointerFeed::FingerMove(int64_t finger, glm::vec2 px) {
    if (!fingerDown_ || finger != finger_) return;
    // Kept up to date because FingerCancel has no position of its own and releases here.
    last_ = px;
    pointer_.Move(px);
}
void PointerFeed::FingerUp(int64_t finger, glm::vec2 px) {
    if (!fingerDown_ || finger != finger_) return;
    fingerDown_ = false;
    pointer_.Release(px);
}
// The check in FingerUp makes cancelling any other finger do nothing.
void PointerFeed::FingerCancel(int64_t finger) { FingerUp(finger, last_); }

}  // namespace gf
