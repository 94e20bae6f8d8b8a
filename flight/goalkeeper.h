#pragma once
// A goalkeeper: sweeps from side to side without pause while an animation moves his hands.
#include "platform/core/component.h"

#include <glm/vec3.hpp>

namespace gf {

class Animator;
class Transform;

class Goalkeeper : public Component {
public:
    float arriveTime = 3.0f;
    float speedHands = 1.0f;
    glm::vec3 startPoint{-9.0f, 0.0f, 0.0f};
    glm::vec3 endPoint{9.0f, 0.0f, 0.0f};

    Transform* parent() const { return parent_; }

    void Awake() override;
    void Update() override;

private:
    Transform* parent_ = nullptr;
    Animator* animator_ = nullptr;
};

} // namespace gf
