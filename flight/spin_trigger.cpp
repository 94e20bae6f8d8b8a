/*
 * Filters colliders by the wheel's manTag, then swaps the sector's mesh for its pieces and passes
 * the reward on. isHit guards this sector alone: another sector can still break after the wheel
 * has paid, but earns nothing.
 */
#include "flight/spin_trigger.h"

#include "flight/spin_rotator.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace gf {

void SpinTrigger::OnTriggerEnter(Collider& other) {
    if (isHit) return;
    if (!spinRotator) {
        Log::Error("spin sector '" + gameObject().name + "': it belongs to no wheel; it pays nothing");
        return;
    }
    if (other.tag() != spinRotator->manTag) return;
    Hit();
}

void SpinTrigger::Hit() {
    if (!isHit) {
        if (auto* mesh = GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
        for (const Ref<GameObject>& piece : pieceParts)
            if (piece) piece->SetActive(true);
        if (spinRotator) spinRotator->HitReward(reward);
    }
    isHit = true;
}

} // namespace gf
