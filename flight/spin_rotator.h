#pragma once
// The reward wheel of a bonus level: turns on its 2D wheel joint through a repeating pattern of
// motor speeds, pays the first sector a thrown man flies into, and then stands frozen.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/physics2d/wheel_joint2d.h"

#include <string>
#include <vector>

namespace gf {

class SpinRotator : public Component {
public:
    // One step of the pattern.
    struct RotationElement {
        float Speed = 0.0f;     // motor speed in degrees per second; the sign gives the direction
        float Duration = 0.0f;  // seconds of real time
    };
    static constexpr float kMaxMotorTorque = 10000.0f;
    static constexpr float kChestDelay = 2.5f;

    const std::string manTag = "Man";
    int sectorCount = 0;  // the wheel ticks each time a sector boundary turns past; 0: silent

    // Pays the first reward only: coins when reward is 1 or more, else a chest; then freezes the wheel.
    void HitReward(int reward);

    // The pattern, set by the level template before the wheel's first physics step.
    void SetRotationPatern(std::vector<RotationElement> pattern) { rotationPatern = std::move(pattern); }
    const std::vector<RotationElement>& RotationPatern() const { return rotationPatern; }
    bool FirstHit() const { return firstHit; }

    void Awake() override;
    void Update() override;

private:
    void StopRotator();
    Routine PlayRotationPatern();

    std::vector<RotationElement> rotationPatern;
    Ref<WheelJoint2D> wheelJoint;
    JointMotor2D motor{0.0f, 0.0f};
    bool firstHit = false;
    int lastSector_ = -1;
};

} // namespace gf
