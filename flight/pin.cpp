#include "flight/pin.h"

#include "flight/iman.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace gf {

namespace {
constexpr float kKnockSpeed = 1.5f;  // slower touches (settling in the rack) make no sound
}

void Pin::OnCollisionEnter(const Collision& collision) {
    if (isHit || !collision.collider) return;
    const float impact = glm::length(collision.relativeVelocity);
    if (!knocked && impact > kKnockSpeed) {
        knocked = true;
        Audio& audio = engine().System<Audio>();
        audio.PlaySound("pin", std::clamp(impact / 6.0f, 0.4f, 1.0f), audio.Vary(0.08f), audio.PanAt(transform().position()));
    }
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
    const glm::quat q = glm::normalize(transform().localRotation());
    if (std::abs(q.x) > maxRotateNormalize || std::abs(q.z) > maxRotateNormalize) isHit = true;
}

} // namespace gf
