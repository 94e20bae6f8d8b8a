#pragma once
// The pointer: mouse or finger, latched once per frame from the events the host feeds in.
#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace gf {

class Pointer {
public:
    // Host side: events between two frames.
    void Press(glm::vec2 pixels);
    void Move(glm::vec2 pixels);
    void Release(glm::vec2 pixels);
    // Latches the events into this frame's state. The engine calls it at the start of a frame.
    void BeginFrame();

    // Game side.
    bool down() const { return down_; }        // primary button went down this frame
    bool held() const { return held_; }        // primary button is held now
    bool up() const { return up_; }            // released this frame
    glm::vec2 position() const { return position_; }  // pixels, origin top left

private:
    bool pendingDown_ = false, pendingUp_ = false, pendingHeld_ = false;
    glm::vec2 pendingPos_{0.0f};
    bool down_ = false, held_ = false, up_ = false;
    glm::vec2 position_{0.0f};
};

// A headless input script: pointer events at game times, in window pixels from the top left, e.g.
//   1.50 tap 270 700
//   2.00 press 270 700
//   2.10 move 300 650
//   2.40 release
//   3.00 hide        (the game loses the screen, as when its window loses focus)
//   3.50 show
// Lines starting with # are comments. Times are game seconds since start-up (see ScriptClock).
// A press and a release at the same time make a click inside one frame.
class InputScript {
public:
    struct Event { double time; enum Kind { Tap, Press, Move, Release, Hide, Show } kind; glm::vec2 pos; };
    static constexpr size_t kMaxBytes = 16u << 20;
    // Returns false (and logs why) when the file cannot be read or a line is malformed.
    bool Load(const std::string& path);
    bool Parse(const std::string& text, std::string* error = nullptr);
    // Feeds every event due by `now` into the pointer. A tap is a press now and a release next frame.
    // Hide and show go to `onVisibility` (shown true or false), when given.
    void Feed(double now, Pointer& pointer, const std::function<void(bool shown)>* onVisibility = nullptr);
    bool finished() const { return next_ >= events_.size() && !releasePending_; }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
    bool releasePending_ = false;
    glm::vec2 lastPos_{0.0f};
};

// The clock an input script runs on: game time, so that a script written for one run replays the
// same match; while game time stands still (a tutorial panel, a hidden game) it runs on in real
// time, so that the script can still press the panel's button. Once the game moves again it waits
// for game time to catch up.
class ScriptClock {
public:
    double now() const { return now_; }
    // After a frame: game time before and after it, and the real time it took.
    void Advance(double gameBefore, double gameAfter, double realSeconds) {
        if (gameAfter > gameBefore) now_ = now_ > gameAfter ? now_ : gameAfter;
        else now_ += realSeconds;
    }

private:
    double now_ = 0.0;
};

} // namespace gf
