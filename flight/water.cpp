#include "flight/water.h"

#include "flight/iman.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/physics/collider.h"

#include <algorithm>

namespace gf {

// Every limb that splashes in asks again, each on the man's velocity at that moment.
void Water::OnTriggerEnter(Collider& other) {
    IMan* man = FindMan(other);
    if (!man) return;
    iMan = man;
    if (EventTrace* trace = EventTrace::Of(engine())) {
        const int who = man->WhoHit();
        const double now = engine().time().timeDouble();
        auto it = std::find_if(touches_.begin(), touches_.end(), [who](const Touch& t) { return t.who == who; });
        if (it == touches_.end() || now - it->time > 0.3) trace->Emit("hit", {{"what", "water"}, {"who", TraceName(who)}});
        if (it == touches_.end()) touches_.push_back({who, now});
        else it->time = now;
    }
    man->ManSkipping();
}

} // namespace gf
