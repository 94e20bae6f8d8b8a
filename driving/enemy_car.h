#pragma once
// A computer opponent's car: front-wheel drive down its lane, three shifts at random moments, each a
// push drawn from its own table, a bonus push with fire when no shift drew the weak push, and the
// driver thrown at the barrier while the car drives on.
#include "platform/audio/audio_types.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"
#include "platform/core/routine.h"

#include <array>
#include <glm/vec3.hpp>

namespace gf {

class ParticleSystem;
class Rigidbody;
class WheelCollider;

class EnemyCar : public Component {
public:
    // Template settings.
    Transform* centerOfMass = nullptr;  // children of the car: they live as long as it
    Transform* catapultPoint = nullptr;
    Ref<WheelCollider> front_Left_Wheel_Collider, front_Right_Wheel_Collider;
    Ref<WheelCollider> rear_Left_Wheel_Collider, rear_Right_Wheel_Collider;
    Transform* front_Left_Wheel = nullptr;
    Transform* front_Right_Wheel = nullptr;
    Transform* rear_Left_Wheel = nullptr;
    Transform* rear_Right_Wheel = nullptr;
    Ref<ParticleSystem> firePS;
    float motorForce = 600.0f;
    float offsetY = 2.0f;
    Color paint = Colors::White;  // the body's main colour; the driver's shirt takes it

    static constexpr float PERFECTBONUS = 200.0f;
    static constexpr float MINSHIFTDELAY = 1.15f;
    static constexpr float MAXSHIFTDELAY = 1.5f;

    Rigidbody* Body() const { return rb.get(); }
    glm::vec3 StartPos() const { return startPos; }
    int Gear() const { return gear; }
    int GearMax() const { return gearMax; }
    bool IsStart() const { return isStart; }
    bool IsPerfect() const { return isPerfect; }
    bool IsThrow() const { return isThrow; }
    int NumberEnemy() const { return numberEnemy; }
    const std::array<float, 5>& GearVelocity() const { return gearVelocity; }

    // Moves the car to lane x, remembers that as its start, records its number and hides it.
    void Init(float xPos, int number);
    void Show();
    void Start_();
    // Back to the start position and driving again, for the second bowling throw.
    void Retry_();
    void Stop_();
    // One shift: a push drawn from the table; the weak one costs the perfect run.
    void NextGear();

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnDisable() override;

protected:
    // The table entry of one shift, 0 .. 4 with equal chances.
    virtual int DrawGear();

private:
    Routine StartNextGear();
    void SetFrontTorque(float torque);
    void UpdateWheels();
    void Push(float acceleration);
    // A quieter engine than the player's, placed where the car is on screen.
    void UpdateEngineSound();
    void StopEngineSound();

    Ref<Rigidbody> rb;
    glm::vec3 startPos{0.0f};
    std::array<float, 5> gearVelocity{90.0f, 300.0f, 250.0f, 250.0f, 250.0f};
    int gear = 0;
    const int gearMax = 3;
    bool isStart = false;
    int numberEnemy = 0;
    bool isPerfect = true;
    bool isThrow = false;
    RoutineId shifting_{};
    VoiceId engineVoice_;
};

} // namespace gf
