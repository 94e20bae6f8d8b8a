#pragma once
// The camera rig: switches between the start, car, man and end virtual cameras and widens the
// car camera's field of view with speed. Others decide when to switch.
#include "flight/flight_camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf {

class SimpleCameraController : public Component, public FlightCamera {
public:
    static inline Ref<SimpleCameraController> Instance;

    // Scene settings.
    Ref<VirtualCamera> camCar;
    Ref<VirtualCamera> camMan;
    Ref<VirtualCamera> camEnd;  // needs an orbital body
    Ref<VirtualCamera> camStart;

    // Taken from camEnd when the rig is created.
    OrbitalTransposer* orbitalTransposer = nullptr;
    glm::vec3 startPosition{0.0f};
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};

    static constexpr float DEFAULTFOV = 45.0f;

    // Written by the car each physics step (forward speed in km/h).
    float speedCar = 0.0f;

    void CameraOnStart();
    void CameraOnCar();
    // The car camera at once, without the flight back from where the last view was (a second throw).
    void CutToCar();
    // The start view at once: a new match does not fly back down the track from the last goal.
    void CutToStart();
    void CameraOnMan(Transform* man);
    void CameraOnEnd(Transform* target) override;
    void CameraOnEnd(Transform* target, float orbitRadius) override;
    void UpdateCarTransform(Transform* carTrans);
    void Perfect();
    void FOVBySpeed();

    float xValue() const { return xValue_; }
    float maxFov() const { return maxFov_; }
    float t() const { return t_; }
    bool isPerfect() const { return isPerfect_; }
    bool orbitalCamEnd() const { return orbitalCamEnd_; }
    bool camCarOn() const { return camCarOn_; }

    void Awake() override;
    void LateUpdate() override;

private:
    void OrbitalOff();
    void OrbitanOn();
    static void Apply(const Ref<VirtualCamera>& cam, int priority);
    static void Enable(const Ref<VirtualCamera>& cam, bool on);

    float endRadius_ = 0.0f;  // the end camera's own orbit, as the scene set it
    float xValue_ = 0.035f;
    float maxFov_ = DEFAULTFOV;
    float t_ = 0.1f;
    bool isPerfect_ = false;
    bool orbitalCamEnd_ = false;
    bool camCarOn_ = false;
};

} // namespace gf
