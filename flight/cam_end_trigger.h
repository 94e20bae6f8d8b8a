#pragma once
// Switches the camera to its end view, on this trigger's place, when the player's man flies through.
#include "platform/core/component.h"

namespace gf {

class BoxCollider;

class CamEndTrigger : public Component {
public:
    BoxCollider* boxCollider = nullptr;
    float orbitRadius = 0.0f;  // how far the end view circles; 0: the camera's own distance
    Transform* focus = nullptr;  // what the end view circles (a child of the trigger); none: the trigger

    void OnTriggerEnter(Collider& other) override;
};

} // namespace gf
