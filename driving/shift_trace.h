#pragma once
// A shift's line in the event trace. A push takes effect in the next physics step, so the line is
// written from the car's first physics-step hook after it, with the speed before and after.
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"

#include <cstdint>
#include <string>

namespace gf {

class ShiftTrace {
public:
    // A shift now to `gear`, pushing by `push`, at `speed`; `zone` is the player's judgement (empty
    // for an opponent, whose push is drawn).
    void Shifted(Engine& engine, const char* racer, int gear, const char* zone, float push, float speed) {
        if (!EventTrace::Of(engine)) return;
        pending_ = true;
        step_ = engine.time().physicsStepCount();
        racer_ = racer;
        gear_ = gear;
        zone_ = zone;
        push_ = push;
        before_ = speed;
    }
    // From the car's physics-step hook, with its speed now.
    void Step(Engine& engine, float speed) {
        if (!pending_ || engine.time().physicsStepCount() <= step_) return;
        pending_ = false;
        EventTrace* trace = EventTrace::Of(engine);
        if (!trace) return;
        if (*zone_)
            trace->Emit("shift", {{"racer", racer_}, {"gear", gear_}, {"zone", zone_}, {"push", push_},
                                  {"speed_before", before_}, {"speed_after", speed}});
        else
            trace->Emit("shift", {{"racer", racer_}, {"gear", gear_}, {"push", push_}, {"speed_before", before_},
                                  {"speed_after", speed}});
    }

private:
    bool pending_ = false;
    int64_t step_ = 0;
    std::string racer_;
    const char* zone_ = "";
    int gear_ = 0;
    float push_ = 0.0f;
    float before_ = 0.0f;
};

} // namespace gf
