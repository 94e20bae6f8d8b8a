#include "flight/pin.h"

#include "flight/iman.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

#include <cmath>

namespace gf {

void Pin::OnCollisionEnter(const Collision& collision) {
    if (isHit || !collision.collider) return;
    if (collision.collider->tag() != manTag) return;
    // A "Man" collider whose root carries no man is somebody's loose part: ignored.
    IMan* man = FindMan(*collision.collider);
    if (!man) return;
    const int code = man->WhoHit();
    if (code != whoHitMe)
        if (EventTrace* trace = EventTrace::Of(engine()))
            trace->Emit("hit", {{"what", "pin"}, {"who", TraceName(code)}, {"part", gameObject().name}});
    whoHitMe = code;
}

void Pin::CheckPinFall() {
    // Relative to the parent: upright is the identity there. Turning about y never counts.
    const glm::quat q = glm::normalize(transform().localRotation);
    if (std::abs(q.x) > maxRotateNormalize || std::abs(q.z) > maxRotateNormalize) isHit = true;
}

} // namespace gf
