#pragma once
// A goal: owns its marks, can sweep from side to side until its first mark is hit,
// and can make all of its marks break together.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace gf {

class MarkTrigger;
class Transform;

class GoalTrigger : public Component {
public:
    std::vector<Ref<MarkTrigger>> markTriggers;
    bool allMarks = false;
    bool isMoving = false;
    float arriveTime = 2.0f;
    glm::vec3 startPoint{-5.0f, 0.0f, 0.0f};
    glm::vec3 endPoint{5.0f, 0.0f, 0.0f};
    // What a man flying into one of its marks sounds like (the net, the rim...); the template sets it.
    std::string hitSound = "hit_mark";

    const std::string& manTag() const { return manTag_; }
    bool isGoal() const { return isGoal_; }
    bool isMark() const { return isMark_; }
    Transform* parentMove() const { return parentMove_; }

    // Scores the goal without a mark: the sweep stops.
    void Goal();
    // The first mark hit of this goal stops the sweep and, with allMarks, breaks the others.
    void MarkHit();

    void Awake() override;
    void Update() override;

private:
    bool isGoal_ = false;
    bool isMark_ = false;
    const std::string manTag_ = "Man";
    Transform* parentMove_ = nullptr;
};

// Where a sweeping part stands at game time `time`: ping-pong between the two points.
glm::vec3 SweepPosition(const glm::vec3& startPoint, const glm::vec3& endPoint, float arriveTime, float time);

} // namespace gf
