/*
 * Picks the view by giving the four virtual cameras new priorities and enabled states together,
 * one method per view. Awake has to run first: it publishes the rig and records the end camera's
 * pose and radius, which later switches put back. Two flags carry the state between calls:
 * camCarOn_ lets LateUpdate widen the car camera's view with speed, and orbitalCamEnd_ keeps the
 * end camera circling until a switch to another view parks it.
 */
#include "driving/simple_camera_controller.h"

#include "platform/camera/camera_brain.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace gf {

void SimpleCameraController::Awake() {
    Instance.Reset(this);
    FlightCamera::Instance.Reset(this);
    if (!camCar || !camMan || !camEnd || !camStart)
        Log::Warn("camera rig: a virtual camera is missing; its switches will skip it");
    if (VirtualCamera* end = camEnd.get()) {
        orbitalTransposer = end->orbitalBody();
        if (!orbitalTransposer) Log::Warn("camera rig: the end camera has no orbital body; it will not circle");
        else endRadius_ = orbitalTransposer->radius;
        // The parked pose; OrbitalOff puts the end camera back here after each orbit has moved it.
        startPosition = end->transform().position();
        startRotation = end->transform().rotation();
    }
}

void SimpleCameraController::LateUpdate() {
    // The axis is fed the same small input every frame while the orbit is on; the direction comes
    // from invertInput, set in OrbitanOn.
    if (orbitalCamEnd_ && orbitalTransposer && camEnd) orbitalTransposer->xAxis.inputAxisValue = xValue_;
    FOVBySpeed();
}

void SimpleCameraController::Apply(const Ref<VirtualCamera>& cam, int priority) {
    if (cam) cam->priority = priority;
}

void SimpleCameraController::Enable(const Ref<VirtualCamera>& cam, bool on) {
    if (cam) cam->SetEnabled(on);
}

void SimpleCameraController::CameraOnStart() {
    camCarOn_ = false;
    Apply(camStart, 20);
    Apply(camCar, 15);
    Apply(camMan, 5);
    Apply(camEnd, 2);
    Enable(camStart, true);
    Enable(camCar, false);
    Enable(camMan, false);
    Enable(camEnd, false);
    OrbitalOff();
}

void SimpleCameraController::CameraOnCar() {
    camCarOn_ = true;
    // Clears what the last run left behind, including the wider, slower zoom that Perfect switched
    // on, so each run starts from the default view.
    speedCar = 0.0f;
    isPerfect_ = false;
    t_ = 0.1f;
    if (camCar) camCar->lens.fieldOfView = DEFAULTFOV;
    Apply(camStart, 10);
    Apply(camCar, 15);
    Apply(camMan, 5);
    Apply(camEnd, 2);
    // The start camera keeps its state, so the view blends from it to the car. The car camera itself
    // starts where it wants to be: it was left wherever the last car stopped.
    Enable(camCar, true);
    if (camCar) camCar->Warp();
    Enable(camMan, false);
    Enable(camEnd, false);
    OrbitalOff();
}

void SimpleCameraController::CameraOnMan(Transform* man) {
    camCarOn_ = false;
    if (camMan) camMan->SetFollow(man);
    Apply(camStart, 5);
    Apply(camCar, 10);
    Apply(camMan, 15);
    Apply(camEnd, 2);
    Enable(camStart, false);
    Enable(camCar, false);
    Enable(camMan, true);
    Enable(camEnd, false);
    OrbitalOff();
}

void SimpleCameraController::CutToStart() {
    CameraOnStart();
    engine().System<CameraBrain>().CutNext();
}

void SimpleCameraController::CutToCar() {
    CameraOnCar();
    engine().System<CameraBrain>().CutNext();
}

void SimpleCameraController::CameraOnEnd(Transform* target, float orbitRadius) {
    // This call must come first: it sets the radius back to the scene's own, which would undo an
    // override made before it. A radius of zero or less keeps the scene's.
    CameraOnEnd(target);
    if (orbitalTransposer && orbitRadius > 0.0f) orbitalTransposer->radius = orbitRadius;
}

void SimpleCameraController::CameraOnEnd(Transform* target) {
    camCarOn_ = false;
    if (orbitalTransposer) orbitalTransposer->radius = endRadius_;
    if (camEnd) {
        camEnd->SetFollow(target);
        camEnd->SetLookAt(target);
    }
    Apply(camStart, 5);
    Apply(camCar, 10);
    Apply(camMan, 15);
    Apply(camEnd, 20);
    Enable(camMan, true);
    // Off only until OrbitanOn below, which enables it again, after placing it if the orbit is a
    // fresh one.
    Enable(camEnd, false);
    Enable(camCar, false);
    Enable(camStart, false);
    OrbitanOn();
}

void SimpleCameraController::UpdateCarTransform(Transform* carTrans) {
    if (camCar) camCar->SetFollow(carTrans);
}

void SimpleCameraController::Perfect() {
    // Stays in force until the next CameraOnCar.
    isPerfect_ = true;
    t_ = 0.025f;
}

void SimpleCameraController::FOVBySpeed() {
    if (!camCarOn_ || !camCar) return;
    // The smaller divisor widens the view further: at 90 km/h the goal is 45 + 36 = 81 degrees
    // after Perfect, otherwise 45 + 30 = 75.
    const float d = isPerfect_ ? 2.5f : 3.0f;
    maxFov_ = speedCar / d + DEFAULTFOV;
    float& fov = camCar->lens.fieldOfView;
    // Each call closes the share t_ of the gap, so the view eases in: from 45 towards 75 with t_
    // at 0.1 it goes to 48, then 50.7.
    fov += (maxFov_ - fov) * t_;
}

void SimpleCameraController::OrbitalOff() {
    // Without a running orbit the end camera has not left its parked pose through this rig, so
    // there is nothing to restore.
    if (!orbitalCamEnd_) return;
    orbitalCamEnd_ = false;
    if (!camEnd) return;
    camEnd->SetEnabled(false);
    camEnd->transform().SetPositionAndRotation(startPosition, startRotation);
}

void SimpleCameraController::OrbitanOn() {
    // A fresh orbit starts in front of its target, where the flight came from, and from its place on
    // the orbit rather than from wherever the camera was parked.
    if (!orbitalCamEnd_ && orbitalTransposer && camEnd) {
        orbitalTransposer->xAxis.value = 0.0f;
        camEnd->Warp();
    }
    orbitalCamEnd_ = true;
    Enable(camEnd, true);
    // Drawn again on every call, so a repeated CameraOnEnd may turn a running orbit the other way.
    if (orbitalTransposer && camEnd) orbitalTransposer->xAxis.invertInput = engine().random().Range(0, 2) == 1;
}

} // namespace gf
