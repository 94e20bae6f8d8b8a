/*
 * Sweeps the first child between two points on game time until a goal or a mark hit clears
 * isMoving, and passes a first mark hit on to the other marks if allMarks is set.
 */
#include "flight/goal_trigger.h"

#include "flight/mark_trigger.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <algorithm>
#include <cmath>

namespace gf {

glm::vec3 SweepPosition(const glm::vec3& startPoint, const glm::vec3& endPoint, float arriveTime, float time) {
    float t = 0.0f;
    if (arriveTime > 0.0f) {
        // With arriveTime 2 and time 3, x is 1.5 and t is 0.5: halfway back.
        const float x = std::fmod(time / arriveTime, 2.0f);
        t = x <= 1.0f ? x : 2.0f - x;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return startPoint + (endPoint - startPoint) * t;
}

void GoalTrigger::Awake() { parentMove_ = transform().firstChild(); }

void GoalTrigger::Update() {
    if (!isMoving || !parentMove_) return;
    parentMove_->SetLocalPosition(SweepPosition(startPoint, endPoint, arriveTime, engine().time().time()));
}

void GoalTrigger::Goal() {
    if (isGoal_) return;
    isGoal_ = true;
    isMoving = false;
}

void GoalTrigger::MarkHit() {
    if (isMark_) return;
    // Set before the loop, so a mark whose Hit() calls back here returns at the guard above.
    isMark_ = true;
    if (!isGoal_) {
        isGoal_ = true;
        isMoving = false;
    }
    if (!allMarks) return;
    for (auto& mark : markTriggers)
        if (mark) mark->Hit();
}

} // namespace gf
