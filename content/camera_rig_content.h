#pragma once
// Builds the camera rig object with its start, car, man and end virtual cameras from assets/camera_rig.json.
#include "platform/camera/virtual_camera.h"

#include <glm/glm.hpp>
#include <string>

namespace gf {

class Engine;
class GameObject;

struct RigCameraSettings {
    bool enabled = false;
    int priority = 10;
    glm::vec3 position{0.0f};
    glm::vec3 eulerAngles{0.0f};
    float fieldOfView = 45.0f;
    VirtualCamera::Binding binding = VirtualCamera::Binding::WorldSpace;
    glm::vec3 followOffset{0.0f, 3.0f, -8.0f};
    glm::vec3 lookAtOffset{0.0f};
    float positionDamping = 0.0f;
    float rotationDamping = 0.0f;
    // The end camera's orbit; ignored on the others.
    float orbitRadius = 9.0f;
    float orbitHeight = 4.0f;
    float orbitSpeed = 300.0f;  // degrees per second at an input of 1
    // A slow drift about the camera's place (the menu's view breathes); none when seconds is 0.
    glm::vec3 driftPosition{0.0f};
    float driftYaw = 0.0f;
    float driftSeconds = 0.0f;
};

struct CameraRigSettings {
    float blendSeconds = 1.0f;
    RigCameraSettings start, car, man, end;
};

CameraRigSettings DefaultCameraRigSettings();
// A missing or damaged file logs one line and yields the defaults; missing keys keep their defaults.
CameraRigSettings LoadCameraRigSettings(const std::string& path);
std::string CameraRigAssetPath();

// The rig object "CameraRig" with children "CamStart", "CamCar", "CamMan" and "CamEnd".
GameObject& BuildCameraRig(Engine& engine, const CameraRigSettings& settings);
GameObject& BuildCameraRig(Engine& engine);

} // namespace gf
