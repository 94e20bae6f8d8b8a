#pragma once
// Moves its object to another physics layer once a car has bumped into it.
#include "platform/core/component.h"

#include <string>

namespace gf {

class ChangeLayer : public Component {
public:
    static constexpr int kBumpedLayer = 17;

    void OnCollisionEnter(const Collision& collision) override;

private:
    const std::string carTag_ = "Car";
};

} // namespace gf
