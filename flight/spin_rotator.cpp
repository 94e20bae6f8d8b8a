/*
 * Drives the wheel joint's motor through a looping pattern, ticks as sectors pass and pays one
 * reward. Awake starts the pattern routine, which runs beside Update: the routine sets the speed,
 * while Update only reads the angle of the first child's 2D body. HitReward pays, freezes that
 * body and sets firstHit, which silences the ticks and turns away later rewards.
 */
#include "flight/spin_rotator.h"

#include "flight/reward_panels.h"
#include "flight/wallet.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics2d/rigidbody2d.h"

#include <algorithm>
#include <cmath>

namespace gf {

void SpinRotator::Awake() {
    wheelJoint.Reset(GetComponent<WheelJoint2D>());
    if (!wheelJoint) Log::Error("spin wheel '" + gameObject().name + "': no wheel joint on the rotator; the wheel stands still");
    motor = {0.0f, 0.0f};
    StartRoutine(PlayRotationPatern());
}

Routine SpinRotator::PlayRotationPatern() {
    size_t i = 0;
    while (true) {
        // Waiting first leaves time to set the pattern after Awake, and makes the loop yield even
        // when a step's duration is zero.
        co_await NextPhysicsStep();
        if (rotationPatern.empty()) {
            Log::Error("spin wheel '" + gameObject().name + "': the rotation pattern has no steps; the wheel stands still");
            co_return;
        }
        if (i >= rotationPatern.size()) i = 0;  // the pattern was replaced by a shorter one
        motor.motorSpeed = rotationPatern[i].Speed;
        motor.maxMotorTorque = kMaxMotorTorque;
        if (wheelJoint) {
            wheelJoint->SetMotor(motor);
            wheelJoint->SetUseMotor(true);
        }
        co_await WaitRealSeconds(rotationPatern[i].Duration);
        i = i + 1 >= rotationPatern.size() ? 0 : i + 1;
    }
}

void SpinRotator::Update() {
    if (sectorCount <= 0 || firstHit) return;
    Transform* wheel = transform().firstChild();
    const Rigidbody2D* body = wheel ? wheel->gameObject().GetComponent<Rigidbody2D>() : nullptr;
    if (!body) return;
    // Rounding down keeps sectors equally wide on both sides of zero: with 8 sectors, 100 degrees
    // gives 2 and -50 gives -2, where a plain cast would give -1.
    const int sector = static_cast<int>(std::floor(body->rotation() * static_cast<float>(sectorCount) / 360.0f));
    if (lastSector_ != -1 && sector != lastSector_) {
        // Faint from the far end of the level, clear once the man is close.
        Audio& audio = engine().System<Audio>();
        const glm::vec3 at = transform().position();
        // Full volume up to a distance of 25, half at 50, and never below 0.15; the inner max
        // keeps the divisor from reaching zero.
        const float gain = std::clamp(25.0f / std::max(audio.CameraDistance(at), 1.0f), 0.15f, 1.0f);
        audio.PlaySound("wheel_tick", gain, audio.Vary(0.04f), audio.PanAt(at));
    }
    lastSector_ = sector;
}

void SpinRotator::HitReward(int reward) {
    if (!firstHit) {
        engine().System<Audio>().PlaySound("wheel_reward");
        Wallet* wallet = Wallet::Instance.get();
        RewardPanels* panels = RewardPanels::Instance.get();
        std::string text;
        if (reward < 1) {
            if (panels) panels->ShowChestPanel(kChestDelay, false);
            text = "REWARD\nCHEST";
        } else {
            if (wallet) wallet->PlusCoin(reward);
            text = "REWARD\n+" + std::to_string(reward) + " COINS";
        }
        if (!wallet) Log::Error("spin wheel: a reward of " + std::to_string(reward) + " with no game manager to pay it; nothing is paid");
        if (panels) panels->UpdateRewardSpin(text);
        StopRotator();
    }
    // Set even when StopRotator finds no body to freeze, so a wheel that turns on still pays only
    // once.
    firstHit = true;
}

void SpinRotator::StopRotator() {
    Transform* wheel = transform().firstChild();
    Rigidbody2D* body = wheel ? wheel->gameObject().GetComponent<Rigidbody2D>() : nullptr;
    if (!body) {
        Log::Error("spin wheel '" + gameObject().name + "': its first child carries no 2D body to freeze; the wheel turns on");
        return;
    }
    // The pattern routine is not cancelled and goes on setting the motor; taking the body out of
    // the simulation is what holds the wheel still.
    body->SetSimulated(false);
}

} // namespace gf
