/*
 * Emits one "hit" event per hitter code for this part. A collision has to carry the man's tag and
 * resolve to an IMan through FindMan, and his code must be new to seen_.
 */
#include "flight/contact_trace.h"

#include "flight/iman.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

#include <algorithm>

namespace gf {

void ContactTrace::OnCollisionEnter(const Collision& collision) {
    EventTrace* trace = EventTrace::Of(engine());
    if (!trace || !collision.collider || collision.collider->tag() != "Man") return;
    IMan* man = FindMan(*collision.collider);
    if (!man) return;
    const int code = man->WhoHit();
    if (std::find(seen_.begin(), seen_.end(), code) != seen_.end()) return;
    seen_.push_back(code);
    trace->Emit("hit", {{"what", what}, {"who", TraceName(code)}, {"part", gameObject().name}});
}

} // namespace gf
