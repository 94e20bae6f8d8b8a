/*
 * Runs the player's car through one race: parked, driving, stopped at the barrier, and back to
 * parked. The physics step applies torque, measures the speed and feeds it to the camera rig, the
 * engine sound and the gauge, which may in turn ask for a shift. NextGear turns the needle's zone
 * into a push, and a trigger tagged STOP ends the drive. The flags isStart and isWall tell the
 * phases apart: both are false while parked. Init should come before Start_, since shifting needs
 * the gauge.
 */
#include "driving/car_controller.h"

#include "driving/simple_camera_controller.h"
#include "driving/speedometer.h"
#include "platform/camera/camera_shake.h"
#include "platform/core/engine.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"

#include <cmath>
#include <algorithm>

namespace gf {

void SyncWheel(const Ref<WheelCollider>& collider, Transform* visual) {
    if (!collider || !visual) return;
    glm::vec3 position;
    glm::quat rotation;
    collider->GetWorldPose(position, rotation);
    visual->SetPositionAndRotation(position, rotation);
}

namespace {

void PlayIf(const Ref<ParticleSystem>& ps) { if (ps) ps->Play(); }
void StopIf(const Ref<ParticleSystem>& ps) { if (ps) ps->Stop(); }

// Indexed by the zone's number, as gearVelocity is, so both tables must keep the order of
// SpeedometerZone: Yellow pushes 90, Green 300, Red 35.
const char* const kZoneNames[] = {"Yellow", "Green", "Red"};

} // namespace

void CarController::Awake() {
    rb = GetComponent<Rigidbody>();
    if (rb && centerOfMass) rb->SetCenterOfMass(centerOfMass->localPosition());
    // Reset_ returns the car here, not to a lane set later through NewStartPosition.
    startPos = transform().position();
}

void CarController::Start() {
    if (auto* rig = SimpleCameraController::Instance.get()) rig->UpdateCarTransform(&transform());
}

// Either argument may be empty, as each use tests it first. Without a gauge the car still drives
// and sounds its engine, but NextGear returns at once and the gear never rises.
void CarController::Init(gf::Speedometer* gauge, AccountStateHandler registerHandler) {
    speedometer = gauge;
    _delStop = std::move(registerHandler);
}

void CarController::FixedUpdate() {
    shiftTrace_.Step(engine(), rb ? rb->velocity().z * 3.6f : 0.0f);
    if (!isStart) {
        SetFrontTorque(0.0f);
        UpdateWheels();
        return;
    }
    SetFrontTorque(motorForce);  // the rear wheels only roll
    UpdateWheels();
    const glm::vec3 velocity = rb ? rb->velocity() : glm::vec3(0.0f);
    // Speed along the car's own nose, so sideways drift does not count; 3.6 turns units per second
    // into km/h, 10 becoming 36.
    speed = transform().InverseTransformDirection(velocity).z * 3.6f;
    if (auto* rig = SimpleCameraController::Instance.get()) rig->speedCar = speed;
    // Comes before the gauge check so that a car without a gauge is still heard. It reads the
    // needle as it stood before this step's WorkOn.
    UpdateEngineSound();
    if (!speedometer) return;
    speedometer->WorkOn(speed);
    // The gauge gets this step's speed before it is asked for an automatic shift. The isMaxGear
    // test belongs here because NextGear does not make it.
    if (!isMaxGear && speedometer->AutoNextGear()) NextGear();
}

void CarController::Update() {
    if (!body) return;
    // Puts the shell back to its rest pose, or the last tremble would stay as a tilt during the
    // drive. isWall keeps it still after the barrier too, until Reset_.
    if (isStart || isWall) {
        body->SetLocalPosition(glm::vec3(0.0f));
        body->SetLocalEulerAngles(glm::vec3(0.0f));
        return;
    }
    // Parked with the engine running: the body trembles and rocks a little, and puffs now and then
    // (on the decorative clock, so a screen left at rest holds the car still).
    const float dt = engine().time().ambientDeltaTime();
    const float before = idleTime;
    idleTime += dt;
    body->SetLocalPosition({0.0f, 0.012f * std::sin(idleTime * 31.0f), 0.0f});
    body->SetLocalEulerAngles({0.35f * std::sin(idleTime * 2.3f), 0.0f, 0.5f * std::sin(idleTime * 1.7f + 0.6f)});
    // One puff whenever the clock crosses a multiple of 0.45 s: from 0.44 to 0.46 the floor goes
    // from 0 to 1. A long frame that crosses several still emits one.
    if (smokePS && std::floor(before / 0.45f) != std::floor(idleTime / 0.45f)) smokePS->Emit(1);
}

void CarController::UpdateEngineSound() {
    if (!engineVoice_) return;
    const float revs = speedometer ? speedometer->Angle() / Speedometer::MAXANGLE : 0.0f;
    // In gear 2 with the needle halfway and 100 km/h this gives 0.7 + 0.12 + 0.3 + 0.15 = 1.27.
    // The max keeps gear 0 from lowering the note.
    const float pitch = 0.7f + 0.12f * static_cast<float>(std::max(gear - 1, 0)) + 0.6f * revs +
                        0.0015f * std::clamp(speed, 0.0f, 250.0f);
    engine().System<Audio>().SetVoice(engineVoice_, 1.0f, pitch);
}

void CarController::OnDestroy() {
    if (engineVoice_) engine().System<Audio>().StopVoice(engineVoice_);
}

void CarController::NextGear() {
    if (!speedometer) return;
    // The zone is kept in a local because the gauge's zones are set anew below, while the trace
    // still needs the judged one.
    const SpeedometerZone zone = speedometer->ReturnZone();
    Push(gearVelocity[static_cast<size_t>(zone)]);
    React(zone);
    speedometer->SetRandomZones();
    ++gear;
    shiftTrace_.Shifted(engine(), "player", gear, kZoneNames[static_cast<size_t>(zone)],
                        gearVelocity[static_cast<size_t>(zone)], speed);
    // Start_ sets gear 1, so the third shift reaches MAXGEAR. A perfect run gets its bonus on top
    // of that shift's own push: 300 + 250 in the same call when the last one is green.
    if (gear >= MAXGEAR) {
        isMaxGear = true;
        if (speedometer->IsPerfect()) {
            if (EventTrace* trace = EventTrace::Of(engine())) trace->Emit("perfect", {{"racer", "player"}});
            engine().System<Audio>().PlaySound("perfect");
            PlayIf(firePS);
            PlayIf(windPS);
            if (auto* rig = SimpleCameraController::Instance.get()) rig->Perfect();
            Push(PERFECTBONUS);
        }
    }
    speedometer->NextGear(isMaxGear);
    speedometer->UpdateGearText(gear, isMaxGear);
}

void CarController::React(SpeedometerZone zone) {
    switch (zone) {
    case SpeedometerZone::Green: PlayIf(boostPS); break;
    case SpeedometerZone::Yellow: PlayIf(puffPS); break;
    case SpeedometerZone::Red: engine().System<CameraShake>().Shake(0.12f, 0.35f); break;
    }
}

void CarController::Push(float acceleration) {
    // Acceleration mode: the same gain for a light car as for a heavy one.
    if (rb) rb->AddForce({0.0f, 0.0f, acceleration}, ForceMode::Acceleration);
}

void CarController::OnTriggerEnter(Collider& other) {
    // Stop_ clears isStart, so touching another STOP trigger in the same run does nothing.
    if (other.tag() == "STOP" && isStart) Stop_();
}

void CarController::Stop_() {
    if (EventTrace* trace = EventTrace::Of(engine()))
        trace->Emit("barrier", {{"racer", "player"}, {"speed", rb ? rb->velocity().z * 3.6f : speed}});
    isStart = false;
    isWall = true;
    SetFrontTorque(0.0f);
    UpdateWheels();
    Audio& audio = engine().System<Audio>();
    audio.PlaySound("barrier");
    // No more torque: the engine dies away while the car coasts into the braking bed.
    audio.StopVoice(engineVoice_, 1.2f);
    // Forgetting the voice lets it fade out: Reset_ and OnDestroy would otherwise stop it a second
    // time.
    engineVoice_ = {};
    // Called after the flags have changed, so a handler that asks IsStart or IsWall sees a stopped
    // car.
    if (_delStop) _delStop();
    StopIf(smokePS);
    StopIf(windPS);
    if (speedometer) speedometer->Hide();
}

void CarController::Start_() {
    if (EventTrace* trace = EventTrace::Of(engine()))
        trace->Emit("car_start", {{"racer", "player"}, {"lane", transform().position().x}});
    isStart = true;
    // Reset_ leaves the body kinematic; it must be released here before torque and pushes can move
    // it.
    if (rb) rb->SetIsKinematic(false);
    gear = 1;
    if (speedometer) {
        speedometer->UpdateGearText(1, false);
        speedometer->Show();
    }
    PlayIf(smokePS);
    PlayIf(wheelTrailPS);
    Audio& audio = engine().System<Audio>();
    // A loop left from an earlier start is stopped before its handle is overwritten, since nothing
    // could reach it afterwards.
    audio.StopVoice(engineVoice_);
    engineVoice_ = audio.PlayLoop("engine", 1.0f, 0.7f, 0.0f, 0.15f);
}

void CarController::NewStartPosition(float x) {
    glm::vec3 p = transform().position();
    p.x = x;
    transform().SetPosition(p);
}

// Makes the body kinematic before moving it, so that it stays parked at the start until Start_
// releases it. Clearing isStart and isWall together lets Update idle the shell again.
void CarController::Reset_() {
    if (rb) rb->SetIsKinematic(true);
    transform().SetPosition(startPos);
    transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
    gear = 0;
    isMaxGear = isStart = isWall = false;
    speed = 0.0f;
    if (rb) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    if (speedometer) speedometer->Reset_();
    if (firePS && firePS->isPlaying()) firePS->Stop();
    if (engineVoice_) engine().System<Audio>().StopVoice(engineVoice_, 0.1f);
    engineVoice_ = {};
}

void CarController::SetFrontTorque(float torque) {
    if (front_Left_Wheel_Collider) front_Left_Wheel_Collider->motorTorque = torque;
    if (front_Right_Wheel_Collider) front_Right_Wheel_Collider->motorTorque = torque;
}

void CarController::UpdateWheels() {
    SyncWheel(front_Left_Wheel_Collider, front_Left_Wheel);
    SyncWheel(front_Right_Wheel_Collider, front_Right_Wheel);
    SyncWheel(rear_Left_Wheel_Collider, rear_Left_Wheel);
    SyncWheel(rear_Right_Wheel_Collider, rear_Right_Wheel);
}

} // namespace gf
