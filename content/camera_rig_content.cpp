/*
 * Lays the camera file over defaults built in code and turns the result into a live rig of four
 * virtual cameras. Settings pass through ReadCamera by reference, each value serving as the
 * fallback for its own key, so a partial file changes just what it names. BuildCameraRig then
 * creates the cameras through AddCamera under one inactive root and gives SimpleCameraController
 * pointers to them before waking the root. The blend time goes to the engine's CameraBrain, not to
 * the rig.
 */
#include "content/camera_rig_content.h"

#include "content/content_reader.h"
#include "driving/simple_camera_controller.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/camera_drift.h"
#include "platform/core/engine.h"
#include "platform/storage/asset_folder.h"


namespace gf {

namespace {

using content::Entry;
using content::AtLeast;
using content::Between;

// c must come in already holding its defaults: every read hands the current value back as the
// fallback, and a camera whose key is absent leaves c untouched.
void ReadCamera(const Entry& cameras, const char* key, RigCameraSettings& c) {
    if (!cameras.Has(key)) return;
    const Entry j = cameras.Child(key);
    c.enabled = j.Bool("enabled", c.enabled);
    c.priority = j.Int("priority", c.priority);
    c.position = j.Vec3("position", c.position);
    c.eulerAngles = j.Vec3("eulerAngles", c.eulerAngles);
    // A perspective view breaks down at 0 and at 180 degrees; the limits stay one degree clear of
    // both.
    c.fieldOfView = j.Number("fieldOfView", c.fieldOfView, Between(1.0, 179.0));
    c.binding = j.Choice<VirtualCamera::Binding>("binding",
                                                 {{"world", VirtualCamera::Binding::WorldSpace},
                                                  {"targetYaw", VirtualCamera::Binding::LockToTargetWithWorldUp},
                                                  {"target", VirtualCamera::Binding::LockToTarget}},
                                                 c.binding);
    c.followOffset = j.Vec3("followOffset", c.followOffset);
    c.lookAtOffset = j.Vec3("lookAtOffset", c.lookAtOffset);
    c.positionDamping = j.Number("positionDamping", c.positionDamping, AtLeast(0.0));
    c.rotationDamping = j.Number("rotationDamping", c.rotationDamping, AtLeast(0.0));
    const Entry d = j.Child("drift");
    c.driftPosition = d.Vec3("position", c.driftPosition, AtLeast(0.0));
    c.driftYaw = d.Number("yaw", c.driftYaw, AtLeast(0.0));
    c.driftSeconds = d.Number("seconds", c.driftSeconds, AtLeast(0.0));
    // Read for whichever camera is named, but AddCamera copies these three values only when its
    // orbital argument is true.
    const Entry o = j.Child("orbit");
    c.orbitRadius = o.Number("radius", c.orbitRadius, content::Positive());
    c.orbitHeight = o.Number("heightOffset", c.orbitHeight);
    c.orbitSpeed = o.Number("degreesPerSecondPerInput", c.orbitSpeed, AtLeast(0.0));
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
    // A drift needs both a period and something to move: 6 seconds with a zero offset and zero yaw
    // adds no component, and neither does an offset with 0 seconds.
    if (c.driftSeconds > 0.0f && (glm::length(c.driftPosition) > 0.0f || c.driftYaw != 0.0f)) {
        auto& drift = obj.AddComponent<CameraDrift>();
        drift.amplitude = c.driftPosition;
        drift.yawDegrees = c.driftYaw;
        drift.period = c.driftSeconds;
    }
    // Enabled comes last, once priority, lens, body and drift are all set.
    cam.SetEnabled(c.enabled);
    return cam;
}

} // namespace

// Only the start camera begins enabled, and it has the highest priority, 20 against 15, 5 and 2.
// Fields not named here take the initialisers in RigCameraSettings, so the car camera's field of
// view is 45.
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
    CameraRigSettings s = DefaultCameraRigSettings();
    content::Source file(path);
    const Entry j = file.Root();
    s.blendSeconds = j.Number("blendSeconds", s.blendSeconds, AtLeast(0.0));
    const Entry cams = j.Child("cameras");
    ReadCamera(cams, "start", s.start);
    ReadCamera(cams, "car", s.car);
    ReadCamera(cams, "man", s.man);
    ReadCamera(cams, "end", s.end);
    return s;
}

std::string CameraRigAssetPath() { return AssetFolder::File("camera_rig.json"); }

GameObject& BuildCameraRig(Engine& engine, const CameraRigSettings& s) {
    // This is one setting for the whole engine: building another rig on the same engine replaces
    // it.
    engine.System<CameraBrain>().defaultBlend = s.blendSeconds;
    GameObject& root = engine.scene().CreateObject("CameraRig");
    // Inactive while assembling, so the rig wakes with its cameras in place.
    root.SetActive(false);
    auto& rig = root.AddComponent<SimpleCameraController>();
    // The controller holds plain pointers to components on the root's children, so those children
    // must live as long as it uses them. Only the end camera is built as an orbital one.
    rig.camStart = &AddCamera(engine, root.transform(), "CamStart", s.start, false);
    rig.camCar = &AddCamera(engine, root.transform(), "CamCar", s.car, false);
    rig.camMan = &AddCamera(engine, root.transform(), "CamMan", s.man, false);
    rig.camEnd = &AddCamera(engine, root.transform(), "CamEnd", s.end, true);
    root.SetActive(true);
    return root;
}

GameObject& BuildCameraRig(Engine& engine) { return BuildCameraRig(engine, LoadCameraRigSettings(CameraRigAssetPath())); }

} // namespace gf
