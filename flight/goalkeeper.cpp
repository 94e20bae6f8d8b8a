/*
 * Places the first child by SweepPosition on game time, so keepers with equal settings move in
 * step; the hand speed reaches the animator only once, in Awake.
 */
#include "flight/goalkeeper.h"

#include "flight/goal_trigger.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/animator.h"

namespace gf {

void Goalkeeper::Awake() {
    parent_ = transform().firstChild();
    animator_ = GetComponent<Animator>();
    if (animator_) animator_->SetFloat("speed", speedHands);
}

void Goalkeeper::Update() {
    if (parent_) parent_->SetLocalPosition(SweepPosition(startPoint, endPoint, arriveTime, engine().time().time()));
}

} // namespace gf
