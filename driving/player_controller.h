#pragma once
// The player's side of a match: owns the car and the man, reads the taps and drags.
#include "driving/car_controller.h"
#include "flight/man_controller.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"

#include <vector>

namespace gf {

class PlayerController : public Component {
public:
    std::vector<Template> prefabCars;  // indexed by car number
    Ref<CarController> carController;
    Ref<ManController> manController;

    virtual void LoadCar(int number) = 0;                      // replaces the car by prefabCars[number]
    virtual void _Reset(bool secondChance) = 0;                // new man, car reset, camera
    virtual void _Start(bool secondChance) = 0;                // arms the car phase, car where it stands
    virtual void _Start(float xPos, bool secondChance) = 0;    // moves the car to lane x first
};

} // namespace gf
