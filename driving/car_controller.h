#pragma once
// The player's car: front-wheel drive down its lane, three gear shifts judged on the speedometer, each
// one a push along the track, a bonus push for three green shifts, and a stop at the barrier.
#include "driving/speedometer_zone.h"
#include "platform/audio/audio_types.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"

#include <array>
#include <functional>
#include <glm/vec3.hpp>

namespace gf {

class ParticleSystem;
class Rigidbody;
class Speedometer;
class WheelCollider;

class CarController : public Component {
public:
    using AccountStateHandler = std::function<void()>;

    // Template settings.
    Transform* centerOfMass = nullptr;   // children of the car: they live as long as it
    Transform* catapultPoint = nullptr;
    Transform* body = nullptr;           // the visible shell: it idles while the car waits
    Ref<WheelCollider> front_Left_Wheel_Collider, front_Right_Wheel_Collider;
    Ref<WheelCollider> rear_Left_Wheel_Collider, rear_Right_Wheel_Collider;
    Transform* front_Left_Wheel = nullptr;
    Transform* front_Right_Wheel = nullptr;
    Transform* rear_Left_Wheel = nullptr;
    Transform* rear_Right_Wheel = nullptr;
    Ref<ParticleSystem> smokePS, wheelTrailPS, firePS, windPS;
    Ref<ParticleSystem> boostPS, puffPS;  // a green shift's trail, a yellow shift's puff
    float motorForce = 600.0f;
    float offsetY = 2.0f;
    Color paint = Colors::White;  // the body's main colour; the driver's shirt takes it

    static constexpr int MAXGEAR = 4;
    static constexpr float PERFECTBONUS = 250.0f;

    bool IsStart() const { return isStart; }
    float Speed() const { return speed; }
    bool IsMaxGear() const { return isMaxGear; }
    bool IsWall() const { return isWall; }
    int Gear() const { return gear; }
    gf::Speedometer* Speedometer() const { return speedometer.get(); }
    Rigidbody* Body() const { return rb.get(); }
    glm::vec3 StartPos() const { return startPos; }

    void Init(gf::Speedometer* gauge, AccountStateHandler registerHandler);
    void Start_();
    void NewStartPosition(float x);
    // Judges the needle, pushes the car and shifts up one gear.
    virtual void NextGear();
    void Stop_();
    void Reset_();
    float ReturnForceSpeed() const { return speed / speedReductionModificator; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnDestroy() override;

private:
    void SetFrontTorque(float torque);
    void UpdateWheels();
    void Push(float acceleration);
    // What the player sees of a judged shift at the car.
    void React(SpeedometerZone zone);
    // The engine's note follows the needle within a gear, the gear and the speed.
    void UpdateEngineSound();

    Ref<Rigidbody> rb;
    Ref<gf::Speedometer> speedometer;
    int gear = 0;
    std::array<float, 3> gearVelocity{90.0f, 300.0f, 35.0f};
    glm::vec3 startPos{0.0f};
    float speedReductionModificator = 2.5f;
    float speed = 0.0f;
    bool isStart = false;
    bool isWall = false;
    bool isMaxGear = false;
    AccountStateHandler _delStop;
    float idleTime = 0.0f;
    VoiceId engineVoice_;
};

// Puts a wheel's visual where its collider holds the wheel; the player's and the opponents' cars alike.
void SyncWheel(const Ref<WheelCollider>& collider, Transform* visual);

} // namespace gf
