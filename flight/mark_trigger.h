#pragma once
// A mark of a goal: a trigger built from loose pieces. The first man to fly in wins for his
// side, then the pieces fall apart.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace gf {

class GameObject;
class GoalTrigger;
class Rigidbody;

class MarkTrigger : public Component {
public:
    Ref<GoalTrigger> goalTrigger;
    std::vector<Ref<GameObject>> parts;

    bool isHit() const { return isHit_; }
    // Breaks the mark once and tells its goal.
    void Hit();
    // Puts a broken mark back together.
    void Reset_();

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;

private:
    std::vector<glm::vec3> positions_;
    std::vector<glm::quat> rotations_;
    std::vector<Rigidbody*> rigidbodies_;
    bool isHit_ = false;
};

} // namespace gf
