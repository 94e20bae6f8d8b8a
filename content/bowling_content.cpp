/*
 * Turns bowling and bonus level data into scene objects: JSON is read into plain descriptions,
 * these are checked, and builders later make pins or a prize wheel from them. AddBowlingPins and
 * AddBonusWheels match the loaded descriptions to level templates by name and wrap the build
 * function of those that match. No pin or wheel is created until a wrapped function runs, so the
 * content has to live as long as the templates, which the captured shared_ptr sees to. The checks
 * only report; a description with problems still comes back from its loader.
 */
#include "content/bowling_content.h"

#include "content/content_reader.h"
#include "flight/pin.h"
#include "flight/pins_trigger.h"
#include "flight/spin_trigger.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics2d/collider2d.h"
#include "platform/physics2d/rigidbody2d.h"
#include "platform/physics2d/wheel_joint2d.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/asset_folder.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace gf {

namespace {

using content::Entry;
using content::AtLeast;
using content::Between;
using content::Positive;

// The current value of the field goes in as the second argument of each read, so the defaults stay
// in PinKitDesc and are not repeated here.
PinKitDesc ReadPinKit(const Entry& j) {
    PinKitDesc k;
    k.height = j.Number("height", k.height, Positive());
    k.radius = j.Number("radius", k.radius, Positive());
    k.mass = j.Number("mass", k.mass, Positive());
    k.centerOfMassHeight = j.Number("centerOfMassHeight", k.centerOfMassHeight, Positive());
    k.friction = j.Number("friction", k.friction, AtLeast(0.0));
    k.bounciness = j.Number("bounciness", k.bounciness, Between(0.0, 1.0));
    k.body = j.ColorAt("bodyColor", k.body);
    k.stripe = j.ColorAt("stripeColor", k.stripe);
    return k;
}

std::optional<PinSetDesc> ReadPinSet(const Entry& level) {
    PinSetDesc s;
    s.level = level.Text("name", std::string("Bowling"));
    // A level without pins yields nullopt and never enters the content, unlike one with an empty
    // spots list, which is kept and turned away later by AddBowlingPins.
    if (!level.Require({"pins"})) return std::nullopt;
    const Entry p = level.Child("pins");
    s.origin = p.Vec3("origin", s.origin);
    s.spots = p.Vec2s("spots");
    return s;
}

std::optional<WheelDesc> ReadWheel(const Entry& level) {
    WheelDesc w;
    w.level = level.Text("name", std::string("Bonus"));
    if (!level.Require({"wheel"})) return std::nullopt;
    const Entry j = level.Child("wheel");
    w.position = j.Vec3("position", w.position);
    w.radius = j.Number("radius", w.radius, Positive());
    w.hubRadius = j.Number("hubRadius", w.hubRadius, Positive());
    w.depth = j.Number("depth", w.depth, Positive());
    w.startAngle = j.Number("startAngle", w.startAngle);
    w.mass = j.Number("mass", w.mass, Positive());
    w.pieces = j.IntPair("pieces", w.pieces, Between(1, 16));
    w.back = j.ColorAt("backColor", w.back);
    for (const Entry& s : j.List("sectors")) {
        SectorDesc d;
        // The range admits -1 and 0, which RewardLabel both shows as a chest; from 1 upwards the
        // number itself is shown.
        d.reward = s.Int("reward", d.reward, Between(-1, 100000));
        d.color = s.ColorAt("color", d.color);
        w.sectors.push_back(d);
    }
    for (const Entry& e : j.List("pattern"))
        w.pattern.push_back({e.Number("speed", 0.0f, Between(-3600.0, 3600.0)), e.Number("duration", 1.0f, Positive())});
    return w;
}

Color Shade(Color c, float f) { return Color(glm::vec3(c) * f, c.a); }

// Creates a drawn child without any collider; callers that need one add it to the returned object.
// Position and scale are local, so a part under a scaled parent, such as a piece under its sector,
// shrinks and grows with that parent.
GameObject& Part(GameObject& parent, const char* name, MeshShape shape, Color color, const glm::vec3& center,
                 const glm::vec3& scale) {
    GameObject& o = parent.scene().CreateObject(name, &parent.transform());
    o.transform().SetLocalPosition(center);
    o.transform().SetLocalScale(scale);
    auto& mesh = o.AddComponent<MeshRenderer>(shape, color);
    // The wheel's round plates keep a round outline close up.
    mesh.smooth = shape == MeshShape::Cylinder && std::max(scale.x, scale.z) >= 2.0f;
    return o;
}

// At the 0.02 s physics step that the aim tool uses, a body would have to move at 80 units per
// second to cover this depth in one step.
constexpr float kBackDepth = 1.6f;

std::string RewardLabel(int reward) { return reward < 1 ? "CHEST" : std::to_string(reward); }

// The discs of the sectors sit on a ring around the hub; their size fills the ring without touching.
struct Ring {
    float middle;
    float diameter;
};
// Sizes the discs by the tighter of two limits: the ring's width, and the chord between
// neighbouring centres. With radius 3, hub 1 and 8 sectors the middle is 2, the width 2 and the
// chord 4 * sin(22.5°) = 1.53, so the diameter is 0.94 * 1.53 = 1.44. With 2 sectors the chord is
// 4, so the width decides and gives 1.88. Below two sectors there is no neighbour, and the formula
// would divide by zero or give a zero chord, so the width is used.
Ring SectorRing(const WheelDesc& w) {
    const float n = static_cast<float>(w.sectors.size());
    const float middle = 0.5f * (w.radius + w.hubRadius);
    const float across = w.radius - w.hubRadius;
    const float chord = n >= 2.0f ? 2.0f * middle * std::sin(glm::pi<float>() / n) : across;
    return {middle, 0.94f * std::min(across, chord)};
}

} // namespace

std::string BowlingAssetPath() { return AssetFolder::File("levels/bowling.json"); }
std::string BonusAssetPath() { return AssetFolder::File("levels/bonus.json"); }

BowlingContent LoadBowlingContent(const std::string& path) {
    BowlingContent c;
    content::Source file(path);
    const Entry root = file.Root();
    c.pin = ReadPinKit(root.Child("pinKit"));
    for (const Entry& level : root.List("levels"))
        if (auto set = ReadPinSet(level)) c.levels.push_back(std::move(*set));
    // The pin kit is shared, so a fault in it is reported again for each level, under that level's
    // name.
    for (const PinSetDesc& s : c.levels)
        for (const std::string& problem : CheckPins(c.pin, s)) content::Report(path, "", problem);
    return c;
}

BonusContent LoadBonusContent(const std::string& path) {
    BonusContent c;
    content::Source file(path);
    for (const Entry& level : file.Root().List("bonus"))
        if (auto wheel = ReadWheel(level)) c.wheels.push_back(std::move(*wheel));
    for (const WheelDesc& w : c.wheels)
        for (const std::string& problem : CheckWheel(w)) content::Report(path, "", problem);
    return c;
}

// Returns the problems as text and changes nothing, so it can also be run on descriptions that did
// not come from a file. An empty result means none of these checks failed.
std::vector<std::string> CheckPins(const PinKitDesc& kit, const PinSetDesc& set) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& what) { problems.push_back(set.level + ": " + what); };
    if (set.spots.empty()) problem("no pins, so the player wins 5 s after the level is placed");
    if (kit.height <= 0.0f || kit.radius <= 0.0f || kit.mass <= 0.0f) problem("the pin has no size or no mass");
    if (kit.centerOfMassHeight <= 0.0f || kit.centerOfMassHeight >= kit.height) problem("the pin's weight is outside it");
    // Starting b after a visits each pair once. The limit is one pin diameter plus a gap of 0.05:
    // with a radius of 0.1, centres closer than 0.25 are reported. Pin numbers in the message
    // count from 1, like the object names in BuildPins.
    for (size_t a = 0; a < set.spots.size(); ++a)
        for (size_t b = a + 1; b < set.spots.size(); ++b)
            if (glm::distance(set.spots[a], set.spots[b]) < 2.0f * kit.radius + 0.05f)
                problem("pins " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " stand in each other");
    return problems;
}

std::vector<std::string> CheckWheel(const WheelDesc& w) {
    std::vector<std::string> problems;
    auto problem = [&](const std::string& what) { problems.push_back(w.level + ": " + what); };
    if (w.sectors.size() < 2) problem("a wheel needs at least two sectors");
    if (w.pattern.empty()) problem("the rotation pattern has no steps");
    float total = 0.0f;
    for (const auto& step : w.pattern) {
        // Checked per step because the total can hide it: steps of -1 and 2 seconds still add up
        // to a positive 1.
        if (step.Duration < 0.0f) problem("a pattern step lasts less than nothing");
        total += step.Duration;
    }
    if (!w.pattern.empty() && total <= 0.0f) problem("the pattern's steps take no time at all");
    // The ring between hub and rim must be wider than 0.5: a wheel of radius 3 with a hub of 2.5
    // is already reported.
    if (w.hubRadius <= 0.0f || w.radius <= w.hubRadius + 0.5f) problem("the wheel leaves no room for sectors");
    if (w.depth <= 0.0f || w.mass <= 0.0f) problem("the wheel has no depth or no mass");
    if (w.pieces.x < 1 || w.pieces.y < 1) problem("a sector needs at least one piece each way");
    return problems;
}

GameObject& BuildPins(GameObject& root, const PinKitDesc& kit, const PinSetDesc& set) {
    Scene& scene = root.scene();
    GameObject& pins = scene.CreateObject("Pins", &root.transform());
    pins.transform().SetLocalPosition(set.origin);
    auto& checker = pins.AddComponent<PinsTrigger>();
    const float h = kit.height, r = kit.radius;
    int n = 0;
    for (const glm::vec2& spot : set.spots) {
        GameObject& o = scene.CreateObject("Pin" + std::to_string(++n), &pins.transform());
        // A spot is a point on the floor plane: its y becomes the local z. The pin's origin is at
        // its foot, which is why the collider's centre is lifted by half the height and the centre
        // of mass is measured up from zero.
        o.transform().SetLocalPosition({spot.x, 0.0f, spot.y});
        auto& collider = o.AddComponent<CylinderCollider>(glm::vec3(0.0f, 0.5f * h, 0.0f), r, h);
        collider.SetMaterial({kit.friction, kit.bounciness});
        auto& body = o.AddComponent<Rigidbody>();
        body.SetMass(kit.mass);
        body.SetCenterOfMass({0.0f, kit.centerOfMassHeight, 0.0f});
        checker.pins.emplace_back(&o.AddComponent<Pin>());
        // Drawn as a pin: a foot, the round belly, a slim neck with its stripe, the head. The shape is the plain cylinder.
        Part(o, "Foot", MeshShape::Cylinder, kit.body, {0, 0.06f * h, 0}, {1.5f * r, 0.06f * h, 1.5f * r})
            .GetComponent<MeshRenderer>()->castsBlobShadow = true;
        Part(o, "Belly", MeshShape::Sphere, kit.body, {0, 0.3f * h, 0}, {2.0f * r, 0.56f * h, 2.0f * r});
        // The cylinder mesh is 2 units tall, so a y scale is half a height: the neck runs from
        // 0.52h to 0.80h. Both stripes, 0.605h to 0.675h and 0.70h to 0.74h, lie within it and are
        // slightly wider than its 1.0r, otherwise the neck would hide them.
        Part(o, "Neck", MeshShape::Cylinder, kit.body, {0, 0.66f * h, 0}, {1.0f * r, 0.14f * h, 1.0f * r});
        Part(o, "Stripe", MeshShape::Cylinder, kit.stripe, {0, 0.64f * h, 0}, {1.12f * r, 0.035f * h, 1.12f * r});
        Part(o, "Stripe", MeshShape::Cylinder, kit.stripe, {0, 0.72f * h, 0}, {1.06f * r, 0.02f * h, 1.06f * r});
        Part(o, "Head", MeshShape::Sphere, kit.body, {0, h - 0.7f * r, 0}, {1.4f * r, 1.5f * r, 1.4f * r});
    }
    return pins;
}

// Whatever is parented to the wheel turns with it, namely sectors, pieces and labels; what is
// parented to the rotator object stays still. The wheel's front faces local -z, with the back
// plate on the +z side.
GameObject& BuildSpinWheel(GameObject& root, const WheelDesc& w) {
    Scene& scene = root.scene();
    GameObject& rotatorObject = scene.CreateObject("SpinWheel", &root.transform());
    rotatorObject.transform().SetLocalPosition(w.position);
    // The wheel body comes first: the rotator freezes its first child.
    GameObject& wheel = scene.CreateObject("Wheel", &rotatorObject.transform());
    wheel.AddComponent<CircleCollider2D>().radius = w.radius;
    auto& body = wheel.AddComponent<Rigidbody2D>();
    body.SetMass(w.mass);
    // Without gravity or angular drag, neither of them pulls at the wheel or slows its spin.
    body.SetGravityScale(0.0f);
    body.SetAngularDrag(0.0f);
    auto& joint = rotatorObject.AddComponent<WheelJoint2D>();
    joint.connectedBody = &body;
    joint.suspension.frequency = 0.0f;  // a rigid axle
    auto& rotator = rotatorObject.AddComponent<SpinRotator>();
    rotator.SetRotationPatern(w.pattern);
    rotator.sectorCount = static_cast<int>(w.sectors.size());

    const glm::quat facing = glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0));  // a cylinder's axis along z
    // The back plate and the hub cap stand still; the man comes to rest against the plate.
    // Thick, so that a man arriving at full speed cannot pass through it within one physics step.
    GameObject& back = Part(rotatorObject, "Back", MeshShape::Cylinder, w.back, {0, 0, 0.5f * kBackDepth},
                            {2.0f * w.radius + 0.4f, 0.5f * kBackDepth, 2.0f * w.radius + 0.4f});
    back.transform().SetLocalRotation(facing);
    // Radius and height are in the plate's local space and match the cylinder mesh, so the
    // object's scale turns them into a radius of w.radius + 0.2 and a depth of kBackDepth. World
    // sizes here would be scaled a second time.
    back.AddComponent<CylinderCollider>(glm::vec3(0.0f), 0.5f, 2.0f);
    Part(rotatorObject, "Hub", MeshShape::Cylinder, Colors::White, {0, 0, -w.depth - 0.05f},
         {2.0f * w.hubRadius, 0.05f, 2.0f * w.hubRadius})
        .transform()
        .SetLocalRotation(facing);

    const Ring ring = SectorRing(w);
    const float n = static_cast<float>(w.sectors.size());
    int i = 0;
    for (const SectorDesc& s : w.sectors) {
        // Sectors are spaced evenly anticlockwise in the local xy plane, starting from +x: with 8
        // sectors and a start angle of 0 the second one sits at 45 degrees. The division by n is
        // never reached with an empty list.
        const float a = glm::radians(w.startAngle + 360.0f * static_cast<float>(i) / n);
        const glm::vec2 at = ring.middle * glm::vec2(std::cos(a), std::sin(a));
        GameObject& sector = Part(wheel, ("Sector" + std::to_string(i + 1)).c_str(), MeshShape::Cylinder, s.color,
                                  {at.x, at.y, -0.5f * w.depth}, {ring.diameter, 0.5f * w.depth, ring.diameter});
        sector.transform().SetLocalRotation(facing);
        // As a trigger the disc detects the man without stopping him, which leaves the back plate
        // to do that.
        sector.AddComponent<CylinderCollider>(glm::vec3(0.0f), 0.5f, 2.0f).SetIsTrigger(true);
        auto& trigger = sector.AddComponent<SpinTrigger>();
        trigger.spinRotator = &rotator;
        trigger.reward = s.reward;
        // The pieces fill the disc in a grid, tilted every which way, in front of where the disc was.
        const glm::ivec2 g = w.pieces;
        for (int iy = 0; iy < g.y; ++iy)
            for (int ix = 0; ix < g.x; ++ix) {
                // Cell centres across a 0.6 wide square: three columns give -0.2, 0 and 0.2, each
                // piece 0.55 / 3 = 0.18 wide, so a small gap remains. The square's corners are
                // 0.42 from the middle, inside the disc's local radius of 0.5.
                const float px = -0.3f + 0.6f * (static_cast<float>(ix) + 0.5f) / static_cast<float>(g.x);
                const float pz = -0.3f + 0.6f * (static_cast<float>(iy) + 0.5f) / static_cast<float>(g.y);
                GameObject& piece =
                    Part(sector, "Piece", MeshShape::Box, Shade(s.color, (ix + iy) % 2 ? 0.8f : 0.95f), {px, -0.6f, pz},
                         {0.55f / static_cast<float>(g.x), 0.8f, 0.55f / static_cast<float>(g.y)});
                piece.transform().SetLocalRotation(glm::angleAxis(glm::radians((ix + 2 * iy) % 3 == 0 ? 14.0f : -11.0f),
                                                                 glm::vec3(0, 1, 0)));
                // Pieces start hidden and are handed to the trigger, so the intact disc is what
                // shows at first.
                piece.SetActive(false);
                trigger.pieceParts.emplace_back(&piece);
            }
        GameObject& label = scene.CreateObject("Reward" + std::to_string(i + 1), &wheel.transform());
        // The hub cap reaches to -w.depth - 0.1, so the label lies 0.05 in front of it and 0.15 in
        // front of the sector's face.
        label.transform().SetLocalPosition({at.x, at.y, -w.depth - 0.15f});
        auto& text = label.AddComponent<Text>(RewardLabel(s.reward));
        // The size follows the disc within limits: a diameter of 1.44 gives about 43, anything
        // under 1.33 stays at 40 and anything over 3 at 90.
        text.fontSize = std::clamp(ring.diameter * 30.0f, 40.0f, 90.0f);
        text.bold = true;
        text.outlineWidth = 0.12f;
        text.alwaysOnTop = false;  // hidden by the man and the back plate like the wheel itself
        text.faceCamera = false;   // painted on the sector's face: it turns with the wheel and never cuts into it
        ++i;
    }
    return rotatorObject;
}

void AddBowlingPins(std::vector<Template>& bowlingLevels, std::shared_ptr<const BowlingContent> content) {
    for (Template& t : bowlingLevels) {
        const auto it = std::find_if(content->levels.begin(), content->levels.end(),
                                     [&t](const PinSetDesc& s) { return s.level == t.name; });
        if (it == content->levels.end() || it->spots.empty()) {
            // Nothing would decide it: the level is left out and the first one with pins stands in.
            Log::Warn("bowling: no pins for the level '" + t.name + "'; it is left out");
            t.build = nullptr;
            continue;
        }
        const PinSetDesc* set = &*it;
        // The old build function is moved into the new one and runs first, so the pins are added
        // to the finished level. The raw pointer refers to an element of content->levels and stays
        // valid because content is captured beside it; that vector must not be resized afterwards.
        // A second call on the same templates would wrap them again and build two sets of pins.
        t.build = [base = std::move(t.build), content, set](GameObject& root) {
            if (base) base(root);
            BuildPins(root, content->pin, *set);
        };
    }
}

void AddBonusWheels(std::vector<Template>& bonusLevels, std::shared_ptr<const BonusContent> content) {
    for (Template& t : bonusLevels) {
        const auto it = std::find_if(content->wheels.begin(), content->wheels.end(),
                                     [&t](const WheelDesc& w) { return w.level == t.name; });
        // Unlike a bowling level without pins, a bonus level without a wheel keeps its build
        // function and stays playable.
        if (it == content->wheels.end()) {
            Log::Warn("bonus: no wheel for the level '" + t.name + "'; it pays nothing");
            continue;
        }
        const WheelDesc* wheel = &*it;
        // Same ownership as for the pins: the captured content keeps the wheel description alive
        // for as long as the template, or a copy of its build function, exists.
        t.build = [base = std::move(t.build), content, wheel](GameObject& root) {
            if (base) base(root);
            BuildSpinWheel(root, *wheel);
        };
    }
}

} // namespace gf
