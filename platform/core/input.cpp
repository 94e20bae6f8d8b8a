/*
 * Turns pointer events into per-frame state and replays scripted events. Press, Move and Release
 * touch only the pending values; BeginFrame copies these to the values the game reads. InputScript
 * parses its text into a list sorted by time, and Feed walks that list with next_, calling the
 * same Pointer methods as a host would. What Feed sends is therefore seen by the game only after
 * the following BeginFrame.
 */
#include "platform/core/input.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <fstream>
#include <sstream>

namespace gf {

namespace {
// Far off any screen, yet small enough that differences of positions stay finite.
constexpr float kMaxPixels = 1.0e6f;

// One bad coordinate rejects the whole point: (NaN, 50) after (10, 20) stays (10, 20). Finite
// values are clamped, so (2000000, 5) becomes (1000000, 5).
glm::vec2 Sane(glm::vec2 p, glm::vec2 previous) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return previous;
    return glm::clamp(p, glm::vec2(-kMaxPixels), glm::vec2(kMaxPixels));
}
} // namespace

void Pointer::Press(glm::vec2 p) {
    p = Sane(p, pendingPos_);
    // A second press while the button is held moves the pointer but does not count as a new click.
    if (!pendingHeld_) pendingDown_ = true;
    pendingHeld_ = true;
    pendingPos_ = p;
}
void Pointer::Move(glm::vec2 p) { pendingPos_ = Sane(p, pendingPos_); }
void Pointer::Release(glm::vec2 p) {
    p = Sane(p, pendingPos_);
    // A release without a press before it only moves the pointer.
    if (pendingHeld_) pendingUp_ = true;
    pendingHeld_ = false;
    pendingPos_ = p;
}
void Pointer::BeginFrame() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    held_ = pendingHeld_;
    position_ = pendingPos_;
    // The two edges last one frame, while held and position carry over. A press and release
    // between two frames give down and up both true with held false.
    pendingDown_ = pendingUp_ = false;
}

bool InputScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warn("cannot read the input script " + path + "; the run stops");
        return false;
    }
    // Read in pieces up to a limit: a device that never ends (/dev/zero) must not fill the memory.
    std::string text;
    char buf[65536];
    // The last, short read fails but still delivers bytes, which gcount() reports; without the
    // second test the end of the file would be lost.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxBytes) {
            Log::Warn("input script " + path + " is larger than " + std::to_string(kMaxBytes >> 20) + " MiB; the run stops");
            return false;
        }
    }
    std::string error;
    if (!Parse(text, &error)) {
        Log::Warn("input script " + path + ": " + error + "; the run stops");
        return false;
    }
    return true;
}

bool InputScript::Parse(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    // Events gather in a local list and replace events_ only at the end, so a malformed line
    // leaves the earlier script as it was.
    std::vector<Event> events;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ls(line);
        Event e{};
        std::string kind;
        if (!(ls >> e.time >> kind) || !std::isfinite(e.time) || e.time < 0) {
            if (error) *error = "line " + std::to_string(lineNo) + ": expected a time and an event";
            return false;
        }
        if (kind == "tap") e.kind = Event::Tap;
        else if (kind == "press") e.kind = Event::Press;
        else if (kind == "move") e.kind = Event::Move;
        else if (kind == "release") e.kind = Event::Release;
        else if (kind == "hide") e.kind = Event::Hide;
        else if (kind == "show") e.kind = Event::Show;
        else {
            if (error) *error = "line " + std::to_string(lineNo) + ": unknown event '" + kind + "'";
            return false;
        }
        const bool positioned = e.kind == Event::Tap || e.kind == Event::Press || e.kind == Event::Move;
        // Release takes no coordinates: Feed releases at the last scripted position.
        if (positioned && !(ls >> e.pos.x >> e.pos.y)) {
            if (error) *error = "line " + std::to_string(lineNo) + ": expected x and y pixels";
            return false;
        }
        // Written as a negated <= so that NaN is refused too.
        if (e.kind != Event::Release && !(std::abs(e.pos.x) <= kMaxPixels && std::abs(e.pos.y) <= kMaxPixels)) {
            if (error) *error = "line " + std::to_string(lineNo) + ": x and y must lie within " +
                                std::to_string(static_cast<int>(kMaxPixels)) + " pixels of the screen's corner";
            return false;
        }
        events.push_back(e);
    }
    // The sort must be stable: a press and a release at the same time keep their order in the text
    // and so still make a click.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    events_ = std::move(events);
    next_ = 0;
    return true;
}

void InputScript::Feed(double now, Pointer& pointer, const std::function<void(bool)>* onVisibility) {
    // A call that ends a tap does nothing else. With a tap and a move both due at 1.50, the first
    // call presses, the second releases and the third moves.
    if (releasePending_) {
        pointer.Release(lastPos_);
        releasePending_ = false;
        return;  // the release belongs to the frame after the tap
    }
    // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0 but
    // still reach an event at 1.0.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const Event& e = events_[next_++];
        switch (e.kind) {
        case Event::Tap:
            pointer.Press(e.pos);
            lastPos_ = e.pos;
            releasePending_ = true;
            return;
        case Event::Press: pointer.Press(e.pos); lastPos_ = e.pos; break;
        case Event::Move: pointer.Move(e.pos); lastPos_ = e.pos; break;
        case Event::Release: pointer.Release(lastPos_); break;
        case Event::Hide:
        case Event::Show:
            // Checks the pointer and then the function in it, as calling an empty std::function
            // throws.
            if (onVisibility && *onVisibility) (*onVisibility)(e.kind == Event::Show);
            break;
        }
    }
}

} // namespace gf
