#include "content/camera_rig_content.h"

#include "driving/simple_camera_controller.h"
#include "platform/camera/camera_drift.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

glm::vec3 ReadVec3(const json& j, const char* key, glm::vec3 fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 3) throw std::runtime_error(std::string("'") + key + "' is not [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

VirtualCamera::Binding ReadBinding(const json& j, VirtualCamera::Binding fallback) {
    if (!j.contains("binding")) return fallback;
    const auto name = j.at("binding").get<std::string>();
    if (name == "world") return VirtualCamera::Binding::WorldSpace;
    if (name == "targetYaw") return VirtualCamera::Binding::LockToTargetWithWorldUp;
    if (name == "target") return VirtualCamera::Binding::LockToTarget;
    throw std::runtime_error("unknown binding '" + name + "'");
}

void ReadCamera(const json& cameras, const char* key, RigCameraSettings& c) {
    if (!cameras.contains(key)) return;
    const json& j = cameras.at(key);
    if (!j.is_object()) throw std::runtime_error(std::string("camera '") + key + "' is not an object");
    c.enabled = j.value("enabled", c.enabled);
    c.priority = j.value("priority", c.priority);
    c.position = ReadVec3(j, "position", c.position);
    c.eulerAngles = ReadVec3(j, "eulerAngles", c.eulerAngles);
    c.fieldOfView = j.value("fieldOfView", c.fieldOfView);
    c.binding = ReadBinding(j, c.binding);
    c.followOffset = ReadVec3(j, "followOffset", c.followOffset);
    c.lookAtOffset = ReadVec3(j, "lookAtOffset", c.lookAtOffset);
    c.positionDamping = j.value("positionDamping", c.positionDamping);
    c.rotationDamping = j.value("rotationDamping", c.rotationDamping);
    if (j.contains("drift")) {
        const json& d = j.at("drift");
        c.driftPosition = ReadVec3(d, "position", c.driftPosition);
        c.driftYaw = d.value("yaw", c.driftYaw);
        c.driftSeconds = d.value("seconds", c.driftSeconds);
    }
    if (j.contains("orbit")) {
        const json& o = j.at("orbit");
        c.orbitRadius = o.value("radius", c.orbitRadius);
        c.orbitHeight = o.value("heightOffset", c.orbitHeight);
        c.orbitSpeed = o.value("degreesPerSecondPerInput", c.orbitSpeed);
    }
}

VirtualCamera& AddCamera(Engine& engine, Transform& parent, const char* name, const RigCameraSettings& c,
                         bool orbital) {
    GameObject& obj = engine.scene().CreateObject(name, &parent);
    obj.transform().SetPosition(c.position);
    obj.transform().SetEulerAngles(c.eulerAngles);
    auto& cam = obj.AddComponent<VirtualCamera>();
    cam.priority = c.priority;
    cam.lens.fieldOfView = c.fieldOfView;
    cam.binding = c.binding;
    cam.followOffset = c.followOffset;
    cam.lookAtOffset = c.lookAtOffset;
    cam.positionDamping = c.positionDamping;
    cam.rotationDamping = c.rotationDamping;
    if (orbital) {
        cam.body = VirtualCamera::Body::Orbital;
        cam.orbital.radius = c.orbitRadius;
        cam.orbital.heightOffset = c.orbitHeight;
        cam.orbital.xAxis.maxSpeed = c.orbitSpeed;
    }
    if (c.driftSeconds > 0.0f && (glm::length(c.driftPosition) > 0.0f || c.driftYaw != 0.0f)) {
        auto& drift = obj.AddComponent<CameraDrift>();
        drift.amplitude = c.driftPosition;
        drift.yawDegrees = c.driftYaw;
        drift.period = c.driftSeconds;
    }
    cam.SetEnabled(c.enabled);
    return cam;
}

} // namespace

CameraRigSettings DefaultCameraRigSettings() {
    CameraRigSettings s;
    s.start = {.enabled = true, .priority = 20, .position = {2.2f, 2.3f, -11.0f}, .eulerAngles = {8.0f, -9.5f, 0.0f}};
    s.car = {.priority = 15, .position = {0.0f, 3.2f, -7.5f}, .eulerAngles = {12.0f, 0.0f, 0.0f},
             .followOffset = {0.0f, 3.2f, -7.5f}, .positionDamping = 0.35f};
    s.man = {.priority = 5, .position = {0.0f, 6.0f, -10.0f}, .eulerAngles = {16.0f, 0.0f, 0.0f}, .fieldOfView = 60.0f,
             .followOffset = {0.0f, 4.0f, -9.0f}, .positionDamping = 0.5f};
    s.end = {.priority = 2, .position = {0.0f, 6.0f, -10.0f}, .eulerAngles = {20.0f, 0.0f, 0.0f}, .fieldOfView = 55.0f,
             .lookAtOffset = {0.0f, 0.5f, 0.0f}, .positionDamping = 0.8f, .rotationDamping = 0.4f};
    return s;
}

CameraRigSettings LoadCameraRigSettings(const std::string& path) {
    const CameraRigSettings defaults = DefaultCameraRigSettings();
    std::ifstream in(path);
    if (!in) {
        Log::Warn("camera rig: cannot open " + path + "; using built-in settings");
        return defaults;
    }
    try {
        const json j = json::parse(in);
        if (!j.is_object()) throw std::runtime_error("top level is not an object");
        CameraRigSettings s = defaults;
        s.blendSeconds = j.value("blendSeconds", s.blendSeconds);
        if (j.contains("cameras")) {
            const json& cams = j.at("cameras");
            ReadCamera(cams, "start", s.start);
            ReadCamera(cams, "car", s.car);
            ReadCamera(cams, "man", s.man);
            ReadCamera(cams, "end", s.end);
        }
        return s;
    } catch (const std::exception& e) {
        Log::Warn("camera rig: " + path + " is damaged (" + e.what() + "); using built-in settings");
        return defaults;
    }
}

std::string CameraRigAssetPath() { return std::string(GF_ASSET_DIR) + "/camera_rig.json"; }

GameObject& BuildCameraRig(Engine& engine, const CameraRigSettings& s) {
    engine.System<CameraBrain>().defaultBlend = s.blendSeconds;
    GameObject& root = engine.scene().CreateObject("CameraRig");
    // Inactive while assembling, so the rig wakes with its cameras in place.
    root.SetActive(false);
    auto& rig = root.AddComponent<SimpleCameraController>();
    rig.camStart = &AddCamera(engine, root.transform(), "CamStart", s.start, false);
    rig.camCar = &AddCamera(engine, root.transform(), "CamCar", s.car, false);
    rig.camMan = &AddCamera(engine, root.transform(), "CamMan", s.man, false);
    rig.camEnd = &AddCamera(engine, root.transform(), "CamEnd", s.end, true);
    root.SetActive(true);
    return root;
}

GameObject& BuildCameraRig(Engine& engine) { return BuildCameraRig(engine, LoadCameraRigSettings(CameraRigAssetPath())); }

} // namespace gf
