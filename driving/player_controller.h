#pragma once
// The player's side of a match: owns the car and the thrown man, reads the one-finger input, runs the
// start sequence, shifts on taps during the car phase and steers the man during the correction phase.
#include "driving/car_controller.h"
#include "driving/name_label.h"
#include "flight/man_controller.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

#include <vector>

namespace gf {

class Speedometer;

class PlayerController : public Component {
public:
    // Scene settings.
    std::vector<Template> prefabMans;
    std::vector<Template> prefabCars;  // indexed by car number
    Ref<Speedometer> speedometer;      // handed to every car
    Ref<NameLabel> followName;

    Ref<CarController> carController;  // the current car (LoadCar)
    Ref<ManController> manController;  // the current man (CreateNewMan)

    bool carTouch = false;         // the car phase is on
    bool correctionTouch = false;  // the correction phase is on
    bool delayInput = false;       // taps are locked for a moment
    bool carRolling = false;       // the start routine has set the car going: taps shift from now on
    bool watchingFlight = false;   // the man flies and no miss has been called out yet

    static constexpr float TAPLOCK = 0.33f;

    virtual void LoadCar(int number);                    // replaces the car by prefabCars[number]
    virtual void Reset_(bool secondChance);              // new man, car reset, camera
    virtual void Start_(bool secondChance);              // arms the car phase, car where it stands
    virtual void Start_(float xPos, bool secondChance);  // moves the car to lane x first
    // The car's stop callback: throws the man at the level's target.
    void CameraOnMan();
    void CreateNewMan();

    void Update() override;

    // Whether the man in flight can no longer reach the level's target: his forward motion has
    // carried him past it, or ended short of it (in golf also slow, as walls may turn him back).
    static bool CannotReach(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& aim, bool golf);

private:
    void CarPhase();
    // The man's shirt in the car's paint.
    void DressMan();
    // Calls out a miss, and moves the camera on, as soon as the man can no longer reach the target.
    void WatchFlight();
    glm::vec3 launchAim{0.0f};
    float flightSeconds = 0.0f;
    Routine DelayInput();
    Routine StartDelayInput(float delayStart, float delayCam);
};

} // namespace gf
