/*
 * Records where each piece of a mark stands, lets the pieces fall when a man enters, and can stand
 * them up again. Awake fills three arrays that share their index with parts, so it has to run
 * before Hit or Reset_, and parts must keep its size and order afterwards. isHit_ gates both ways:
 * Hit acts only on a whole mark, Reset_ only on a broken one.
 */
#include "flight/mark_trigger.h"

#include "flight/goal_trigger.h"
#include "flight/iman.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace gf {

void MarkTrigger::Awake() {
    positions_.assign(parts.size(), glm::vec3(0.0f));
    rotations_.assign(parts.size(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    rigidbodies_.assign(parts.size(), nullptr);
    for (size_t i = 0; i < parts.size(); ++i) {
        GameObject* part = parts[i].get();
        // An empty entry keeps its slot, with a null body, so index i means the same piece in all
        // the arrays.
        if (!part) continue;
        positions_[i] = part->transform().position();
        rotations_[i] = part->transform().rotation();
        rigidbodies_[i] = part->GetComponent<Rigidbody>();
        if (!rigidbodies_[i]) Log::Warn("mark piece '" + part->name + "' has no rigid body; it cannot break");
    }
}

void MarkTrigger::OnTriggerEnter(Collider& other) {
    if (isHit_ || !goalTrigger || other.tag() != goalTrigger->manTag()) return;
    IMan* man = FindMan(other);
    if (!man) return;
    // The win goes out before the mark breaks and the goal stops.
    man->WhoWin();
    Audio& audio = engine().System<Audio>();
    const float pan = audio.PanAt(transform().position());
    audio.PlaySound(audio.Has(goalTrigger->hitSound) ? std::string_view(goalTrigger->hitSound) : "hit_mark", 1.0f, 1.0f, pan);
    audio.PlaySound("goal", 1.0f, 1.0f, pan * 0.5f);
    Hit();
}

void MarkTrigger::Hit() {
    if (isHit_) return;
    isHit_ = true;
    // The pieces stand because they are kinematic; clearing that hands them to gravity and
    // collisions.
    for (Rigidbody* body : rigidbodies_)
        if (body) body->SetIsKinematic(false);
    if (goalTrigger) goalTrigger->MarkHit();
}

void MarkTrigger::Reset_() {
    if (!isHit_) return;
    isHit_ = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        GameObject* part = parts[i].get();
        if (!part) continue;
        part->transform().SetPosition(positions_[i]);
        part->transform().SetRotation(rotations_[i]);
        if (rigidbodies_[i]) {
            // Clears what is left of the fall, so that the piece goes back with no motion of its
            // own.
            rigidbodies_[i]->SetVelocity(glm::vec3(0.0f));
            rigidbodies_[i]->SetAngularVelocity(glm::vec3(0.0f));
            rigidbodies_[i]->SetIsKinematic(true);
        }
    }
}

} // namespace gf
