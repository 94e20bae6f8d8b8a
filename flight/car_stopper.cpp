/*
 * Brakes car bodies that enter the trigger. The trigger callback only adds a body to cars_; each
 * physics step then drops bodies that are gone or outside the box and damps the rest.
 */
#include "flight/car_stopper.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace gf {

void CarStopper::OnTriggerEnter(Collider& other) {
    if (other.tag() != carTag_) return;
    Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    // Several colliders can share one body; a second entry would brake it twice per step.
    for (const auto& car : cars_)
        if (car.get() == body) return;
    cars_.emplace_back(body);
}

bool CarStopper::Inside(const glm::vec3& p) const {
    const glm::vec3 d = p - transform().position();
    // With the defaults the half extents are 9.5, 5 and 23.
    const glm::vec3 half = size * 0.5f + glm::vec3(reach);
    return std::abs(d.x) <= half.x && std::abs(d.y) <= half.y && std::abs(d.z) <= half.z;
}

// A car that has left the bed (a reset car back on the start line) is forgotten.
void CarStopper::FixedUpdate() {
    std::erase_if(cars_, [this](const Ref<Rigidbody>& car) { return !car || !Inside(car->position()); });
    // Exponential decay makes the loss per second independent of the step length; y is left alone
    // so that gravity still acts.
    const float keep = std::exp(-brake * engine().time().fixedDeltaTime());
    for (const auto& car : cars_) {
        glm::vec3 v = car->velocity();
        v.x *= keep;
        v.z *= keep;
        car->SetVelocity(v);
    }
}

} // namespace gf
