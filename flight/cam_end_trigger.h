#pragma once
// Switches the camera to its end view, on this trigger's place, when the player's man flies through.
#include "platform/core/component.h"

namespace gf {

class BoxCollider;

class CamEndTrigger : public Component {
public:
    BoxCollider* boxCollider = nullptr;

    void OnTriggerEnter(Collider& other) override;
};

} // namespace gf
