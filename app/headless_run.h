#pragma once
// The headless run's frame: a virtual clock that advances by whole frames of the target frame rate,
// fed by an input script whose events come at game times (ScriptClock).
#include "platform/core/input.h"

#include <functional>

namespace gf {

class Engine;

class HeadlessRun {
public:
    // `script` may be null (no input); it must outlive the run.
    HeadlessRun(Engine& engine, InputScript* script);

    // One frame: the script's due events into the pointer (hide and show to the social layer, as
    // the window host reports them), then the engine's frame.
    void Frame();
    // The length of the next frame in seconds.
    double FrameSeconds() const;
    double scriptTime() const { return clock_.now(); }
    bool scriptFinished() const { return !script_ || script_->finished(); }

private:
    Engine& engine_;
    InputScript* script_;
    ScriptClock clock_;
    std::function<void(bool)> onVisibility_;
};

} // namespace gf
