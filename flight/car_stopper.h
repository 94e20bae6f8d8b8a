#pragma once
// The braking bed beyond the barrier: a car that rolls in is slowed to a crawl, so the coasting
// player's car and the opponents' cars, which drive on, stay out of the target area.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace gf {

class Rigidbody;

class CarStopper : public Component {
public:
    glm::vec3 size{13.0f, 4.0f, 40.0f};  // the bed, centred on the object, world-axis aligned
    float brake = 8.0f;                  // per second: the share of its speed a car loses grows with it
    float reach = 3.0f;                  // a car counts as in the bed while its centre is this close to it

    void OnTriggerEnter(Collider& other) override;
    void FixedUpdate() override;

    // How many cars the bed holds now.
    size_t holding() const { return cars_.size(); }

private:
    bool Inside(const glm::vec3& p) const;

    const std::string carTag_ = "Car";
    std::vector<Ref<Rigidbody>> cars_;
};

} // namespace gf
