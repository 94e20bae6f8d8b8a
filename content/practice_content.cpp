/*
 * Builds the launch arc, its markers, its dots and the aim camera for the practice range, and
 * stores pointers to the arc, dots and camera in the range. The look is read from a content file
 * into a plain struct first, so the building code works the same with or without the file. The
 * range component has to exist before the arc is built. Both the camera and the arc are put
 * together while inactive and switched on once their settings are in place.
 */
#include "content/practice_content.h"

#include "content/content_reader.h"
#include "driving/launch_arc_render.h"
#include "driving/launch_arc_render_particles.h"
#include "game/practice_range.h"
#include "game/zone_manager.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/storage/asset_folder.h"


namespace gf {

namespace {

using content::Entry;

// The values here are the built-in look. They serve when the file cannot be read and also as the
// default for each key the file leaves out.
struct ArcLook {
    int resolution = 30;
    float width = 0.22f, endWidth = 0.12f;
    Color startColor = Colors::White, endColor = Rgb(0xFFD23F);
    float markerSize = 0.55f;
    Color endMarker = Rgb(0xFF5F6D), middleMarker = Rgb(0xFFD23F);
    int dotResolution = 18;
    Color dotColor = Colors::White;
    glm::vec3 cameraOffset{7.0f, 6.0f, -9.0f};
    float cameraLookAhead = 0.5f;
    float cameraFieldOfView = 50.0f;
};

// Starts from the built-in look and overwrites it key by key, passing the current value as the
// default. A file that gives only an arc width therefore changes that width and nothing else.
ArcLook ReadArcLook(const Entry& j) {
    ArcLook look;
    const Entry arc = j.Child("arc");
    look.resolution = arc.Int("resolution", look.resolution, content::AtLeast(1));
    look.width = arc.Number("width", look.width, content::Positive());
    look.endWidth = arc.Number("endWidth", look.endWidth, content::Positive());
    look.startColor = arc.ColorAt("startColor", look.startColor);
    look.endColor = arc.ColorAt("endColor", look.endColor);
    const Entry markers = j.Child("markers");
    look.markerSize = markers.Number("size", look.markerSize, content::Positive());
    look.endMarker = markers.ColorAt("endColor", look.endMarker);
    look.middleMarker = markers.ColorAt("middleColor", look.middleMarker);
    const Entry dots = j.Child("dots");
    look.dotResolution = dots.Int("resolution", look.dotResolution, content::AtLeast(1));
    look.dotColor = dots.ColorAt("color", look.dotColor);
    const Entry camera = j.Child("camera");
    look.cameraOffset = camera.Vec3("offset", look.cameraOffset);
    look.cameraLookAhead = camera.Number("lookAhead", look.cameraLookAhead, content::Between(0.0, 1.0));
    look.cameraFieldOfView = camera.Number("fieldOfView", look.cameraFieldOfView, content::Between(1.0, 179.0));
    return look;
}

// The sphere is unlit, so its colour does not depend on the scene's lights.
Transform& AddMarker(GameObject& parent, const char* name, float size, Color color) {
    GameObject& obj = parent.scene().CreateObject(name, &parent.transform());
    obj.transform().SetLocalScale(glm::vec3(size));
    auto& mesh = obj.AddComponent<MeshRenderer>(MeshShape::Sphere, color);
    mesh.material.unlit = true;
    return obj.transform();
}

// Expects an inactive arc object, since the components are added first and get their resolution
// and pointers afterwards. It also hands the finished arc and dots to the range.
void BuildArc(GameObject& arcObj, PracticeRange& range, const ArcLook& look) {
    auto& line = arcObj.AddComponent<LineRenderer>();
    line.startWidth = look.width;
    line.endWidth = look.endWidth;
    line.startColor = look.startColor;
    line.endColor = look.endColor;
    // The markers are the arc object's own children: the line is in world space, so they may be too.
    Transform& end = AddMarker(arcObj, "ArcEnd", look.markerSize, look.endMarker);
    // The middle marker is smaller than the end one: with the default size of 0.55 it comes to
    // 0.385.
    Transform& middle = AddMarker(arcObj, "ArcMiddle", look.markerSize * 0.7f, look.middleMarker);
    auto& arc = arcObj.AddComponent<LaunchArcRender>();
    arc.resolution = look.resolution;
    arc.layerMask = PracticeRange::kArcMask;
    arc.lastPosition = &end;
    arc.middlePosition = &middle;
    range.launchArc = &arc;

    GameObject& dotsObj = arcObj.scene().CreateObject("ArcDots", &arcObj.transform());
    auto& fx = dotsObj.AddComponent<ParticleSystem>();
    fx.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    fx.main.SetStartColor(look.dotColor);
    // One more than the resolution: the default of 18 leaves room for 19 particles.
    fx.main.maxParticles = look.dotResolution + 1;
    // With emission off and a zero rate the system gives out nothing by itself; the dots component
    // added below is handed the system to work with.
    fx.emission.enabled = false;
    fx.emission.rateOverTime = 0.0f;
    auto& dots = dotsObj.AddComponent<LaunchArcRenderParticles>();
    dots.theParticleSystem = &fx;
    dots.resolution = look.dotResolution;
    // The dots start disabled, and activating the arc object later does not change this
    // component's own flag.
    dots.SetEnabled(false);
    range.arcDots = &dots;
}

} // namespace

std::string PracticeAssetPath() { return AssetFolder::File("practice.json"); }

void AddPracticeRange(GameObject& managers) {
    auto& range = managers.AddComponent<PracticeRange>();
    // Looked up once, so the zone manager must already be on this object when the range is added.
    range.zoneManager = managers.GetComponent<ZoneManager>();
}

void BuildPracticeArc(PracticeRange& range, const std::string& path) {
    Scene& scene = range.gameObject().scene();
    // A missing or damaged file is one log line; the arc keeps its built-in look.
    content::Source file(path);
    const ArcLook look = file.ok() ? ReadArcLook(file.Root()) : ArcLook{};
    GameObject& camObj = scene.CreateObject("PracticeCamera");
    // Kept inactive until the camera has its priority and has been disabled. Otherwise a camera of
    // priority 50 would be enabled in the scene while it is still being set up.
    camObj.SetActive(false);
    auto& cam = camObj.AddComponent<VirtualCamera>();
    cam.priority = 50;  // above every camera of the rig while it is on
    cam.lens.fieldOfView = look.cameraFieldOfView;
    cam.SetEnabled(false);
    camObj.SetActive(true);
    range.aimCamera = &cam;
    range.aimCameraOffset = look.cameraOffset;
    range.aimCameraLookAhead = look.cameraLookAhead;
    // Built inactive: the arc and its dots size themselves from their settings when they wake.
    GameObject& arc = scene.CreateObject("LaunchArc");
    arc.SetActive(false);
    BuildArc(arc, range, look);
    arc.SetActive(true);
}

} // namespace gf
