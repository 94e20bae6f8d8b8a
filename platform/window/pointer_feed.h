#pragma once
// Mouse and touch into the engine's pointer, the same for every host.
#include <cstdint>
#include <glm/vec2.hpp>

namespace gf {

class Pointer;

// The first finger down is the primary button and other fingers are ignored until it lifts; mouse
// events the platform made up from a touch are dropped, so a touch is never counted twice. Positions
// are drawable pixels, origin top left.
class PointerFeed {
public:
    explicit PointerFeed(Pointer& pointer) : pointer_(pointer) {}
    void MouseDown(glm::vec2 px, bool fromTouch);
    void MouseUp(glm::vec2 px, bool fromTouch);
    void MouseMove(glm::vec2 px, bool fromTouch);
    void FingerDown(int64_t finger, glm::vec2 px);
    void FingerMove(int64_t finger, glm::vec2 px);
    void FingerUp(int64_t finger, glm::vec2 px);
    // A finger the system took away (a call, a gesture): let go where it last was.
    void FingerCancel(int64_t finger);
    bool fingerDown() const { return fingerDown_; }

private:
    Pointer& pointer_;
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    glm::vec2 last_{0.0f};
};

}  // namespace gf
