#pragma once
// The player's car.
#include "platform/core/component.h"

namespace gf {

class CarController : public Component {
public:
    virtual void NextGear() = 0;  // judges the needle, pushes the car and shifts up one gear
};

} // namespace gf
