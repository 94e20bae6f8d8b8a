/*
 * Drives an opponent's car without a gauge: a routine shifts at random intervals while the physics
 * step keeps torque on the front wheels and the engine sound up to date. Init places and hides the
 * car, Show reveals it, and Start_ begins the run. isPerfect gathers the result of the shifts and
 * decides both the bonus push and what is reported with the throw. Reaching the barrier only marks
 * the throw; the car keeps its torque until Stop_.
 */
#include "driving/enemy_car.h"

#include "driving/car_controller.h"
#include "flight/opponent_reports.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/event_trace.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"

#include <algorithm>

namespace gf {

namespace {

// Forward speed as the player's gauge shows it.
float ForwardKmh(const Ref<Rigidbody>& rb) { return rb ? rb->velocity().z * 3.6f : 0.0f; }

} // namespace

void EnemyCar::Awake() {
    rb = GetComponent<Rigidbody>();
    if (rb && centerOfMass) rb->SetCenterOfMass(centerOfMass->localPosition());
    startPos = transform().position();
}

void EnemyCar::Init(float xPos, int number) {
    glm::vec3 p = transform().position();
    p.x = xPos;
    transform().SetPosition(p);
    // Replaces the position Awake recorded, so that Retry_ returns to the assigned lane.
    startPos = p;
    numberEnemy = number;
    gameObject().SetActive(false);
}

void EnemyCar::Show() { gameObject().SetActive(true); }

void EnemyCar::Start_() {
    if (EventTrace* trace = EventTrace::Of(engine()))
        trace->Emit("car_start", {{"racer", EventTrace::Racer(numberEnemy)}, {"lane", transform().position().x}});
    gear = 0;
    isPerfect = true;
    isThrow = false;
    isStart = true;
    // Ends a routine left from an earlier run; two at once would both raise gear and push the car.
    StopRoutine(shifting_);
    shifting_ = StartRoutine(StartNextGear());
}

void EnemyCar::FixedUpdate() {
    shiftTrace_.Step(engine(), ForwardKmh(rb));
    if (!isStart) return;
    SetFrontTorque(motorForce);  // the rear wheels only roll
    UpdateWheels();
    UpdateEngineSound();
}

void EnemyCar::UpdateEngineSound() {
    Audio& audio = engine().System<Audio>();
    if (!audio.hasOutput()) return;
    // The loop is created on the first driven step, silent, and gets its real volume, pitch and
    // pan just below. After StopEngineSound clears the handle, a car that drives again gets a new
    // one here.
    if (!engineVoice_) engineVoice_ = audio.PlayLoop("engine", 0.0f, 0.8f, 0.0f, 0.3f);
    const float speed = ForwardKmh(rb);
    // Pitch in gear 2 at 100 km/h is 0.8 + 0.28 + 0.2 = 1.28.
    const float pitch = 0.8f + 0.14f * static_cast<float>(gear) + 0.002f * std::clamp(speed, 0.0f, 250.0f);
    // Beside the player's car it is a rival's roar; far down the track (or seen from the end view) a hum.
    const glm::vec3 at = transform().position();
    // Full strength within 20 units, then falling with distance: at 40 the factor is 0.5 and the
    // volume 0.225, and from 200 on it stays at 0.1. The inner max prevents a division by zero at
    // the camera.
    const float near = std::clamp(20.0f / std::max(audio.CameraDistance(at), 1.0f), 0.1f, 1.0f);
    audio.SetVoice(engineVoice_, 0.45f * near, pitch);
    audio.SetVoicePan(engineVoice_, audio.PanAt(at));
}

void EnemyCar::StopEngineSound() {
    if (engineVoice_) engine().System<Audio>().StopVoice(engineVoice_, 0.3f);
    engineVoice_ = {};
}

void EnemyCar::OnDisable() { StopEngineSound(); }

Routine EnemyCar::StartNextGear() {
    // Three shifts, each 1.15 to 1.5 s after the one before, so the last falls about 3.45 to 4.5 s
    // after the start. The perfect bonus follows it without a further wait.
    while (gear < gearMax) {
        co_await WaitSeconds(engine().random().Range(MINSHIFTDELAY, MAXSHIFTDELAY));
        ++gear;
        NextGear();
    }
    if (isPerfect) {
        if (EventTrace* trace = EventTrace::Of(engine()))
            trace->Emit("perfect", {{"racer", EventTrace::Racer(numberEnemy)}});
        Push(PERFECTBONUS);
        if (firePS) firePS->Play();
    }
}

// The upper bound is exclusive, giving 0 to 4. An override must stay in that range, as NextGear
// uses the result directly as an index.
int EnemyCar::DrawGear() { return engine().random().Range(0, static_cast<int>(gearVelocity.size())); }

void EnemyCar::NextGear() {
    const int i = DrawGear();
    // Only entry 0, the push of 90, spoils the run. With equal chances, three shifts all miss it
    // in 0.8 * 0.8 * 0.8 = 51.2% of runs.
    if (i == 0) isPerfect = false;
    Push(gearVelocity[static_cast<size_t>(i)]);
    // gear counts shifts from 0 here, while the player's car starts in gear 1; adding 1 makes the
    // traces agree, so the first shift reads as gear 2. The outer test avoids building the name
    // when nothing is traced.
    if (EventTrace::Of(engine()))
        shiftTrace_.Shifted(engine(), EventTrace::Racer(numberEnemy).c_str(), gear + 1, "",
                            gearVelocity[static_cast<size_t>(i)], ForwardKmh(rb));
}

void EnemyCar::Push(float acceleration) {
    // Acceleration mode: the same gain for a light car as for a heavy one.
    if (rb) rb->AddForce({0.0f, 0.0f, acceleration}, ForceMode::Acceleration);
}

void EnemyCar::OnTriggerEnter(Collider& other) {
    // isThrow lets the driver leave the car once per run, however many STOP contacts follow.
    if (other.tag() != "STOP" || isThrow) return;
    const glm::vec3 from = catapultPoint ? catapultPoint->position() : transform().position();
    if (EventTrace* trace = EventTrace::Of(engine()))
        trace->Emit("barrier", {{"racer", EventTrace::Racer(numberEnemy)}, {"speed", ForwardKmh(rb)}});
    Audio& audio = engine().System<Audio>();
    audio.PlaySound("catapult", 0.45f, audio.Vary(0.06f), audio.PanAt(from));
    if (OpponentReports* opponents = OpponentReports::Instance.get())
        opponents->ManThrow(numberEnemy, from, isPerfect);
    else
        Log::Warn("enemy car: at the barrier with no enemy controller in the scene; its man is not thrown");
    // Set even when there was nobody to report to, so the warning above is not repeated at the
    // next contact.
    isThrow = true;
}

// Holds the body kinematic while it is moved, then releases it. The shift routine is restarted
// along with gear, since the old one may be finished or in the middle of a wait.
void EnemyCar::Retry_() {
    if (rb) rb->SetIsKinematic(true);
    transform().SetPosition(startPos);
    transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
    gear = 0;
    isStart = true;
    if (rb) rb->SetIsKinematic(false);  // switching drops the old speed: the second run starts from rest
    isThrow = false;
    SetFrontTorque(0.0f);
    UpdateWheels();
    if (firePS && firePS->isPlaying()) firePS->Stop();
    StopRoutine(shifting_);
    shifting_ = StartRoutine(StartNextGear());
}

void EnemyCar::Stop_() {
    // Cleared before the sound stops, or the next physics step would start the loop again. Unlike
    // the player's car, which coasts, this one is frozen where it stands.
    isStart = false;
    StopEngineSound();
    if (rb) rb->SetIsKinematic(true);
    SetFrontTorque(0.0f);
    UpdateWheels();
}

void EnemyCar::SetFrontTorque(float torque) {
    if (front_Left_Wheel_Collider) front_Left_Wheel_Collider->motorTorque = torque;
    if (front_Right_Wheel_Collider) front_Right_Wheel_Collider->motorTorque = torque;
}

void EnemyCar::UpdateWheels() {
    SyncWheel(front_Left_Wheel_Collider, front_Left_Wheel);
    SyncWheel(front_Right_Wheel_Collider, front_Right_Wheel);
    SyncWheel(rear_Left_Wheel_Collider, rear_Left_Wheel);
    SyncWheel(rear_Right_Wheel_Collider, rear_Right_Wheel);
}

} // namespace gf
