/*
 * Reads a table of rag-doll bodies and looks and turns it into templates that build a jointed man
 * when instantiated. ReadMen passes the body slots in order to ReadBody, then checks the bodies'
 * roles against the looks; smaller faults get fallback values, while a wrong body table or an
 * empty look list yields no data at all. MakeManTemplate packs copies of that data into a build
 * function, which creates parents before children because a joint needs its parent's Rigidbody.
 * The controller comes from the caller's attach function, so one builder serves different kinds of
 * men.
 */
#include "content/man_templates.h"

#include "content/content_reader.h"
#include "flight/man_controller.h"
#include "flight/man_outfit.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/storage/asset_folder.h"

#include <algorithm>
#include <tuple>

namespace gf {

// A position in this list is the body's number: ReadBody demands the matching name at each index,
// parent numbers count in the same order, and MakeManTemplate takes bodies[0] as the pelvis. A
// reordering has to be made in the table too, parent numbers included.
const std::array<const char*, 11> kManBodyNames = {"Pelvis",     "L_Thigh",    "L_Calf",     "R_Thigh",
                                                   "R_Calf",     "Spine",      "L_UpperArm", "L_Forearm",
                                                   "R_UpperArm", "R_Forearm",  "Head"};

// The first entry with the role wins. ReadMen gives each look an entry for every role a body uses,
// so with its data the fallback is reached only for a role no body has, for instance "shirt" when
// MakeManTemplate asks for it by name.
Color ManLook::ColourOf(const std::string& role) const {
    for (const auto& [name, colour] : colours)
        if (name == role) return colour;
    return content::BadColor();
}

namespace {

using content::Entry;
using content::AtLeast;
using content::Between;
using content::Positive;

// A fault that leaves no man to build: the body table's shape itself is wrong.
struct Unbuildable {
    std::string why;
};

// A reversed pair is replaced as a whole, not swapped: with the fallback [-20, 20], a given [30,
// -10] yields [-20, 20]. Equal ends pass and narrow the range to one value.
std::pair<float, float> ReadPair(const Entry& j, const char* key, std::pair<float, float> fallback, content::Limits limits = {}) {
    const glm::vec2 v = j.Vec2(key, {fallback.first, fallback.second}, limits);
    if (v.x > v.y) {
        j.Fault(key, "has its low end above its high end", "using [" + std::to_string(fallback.first) + ", " +
                                                              std::to_string(fallback.second) + "]");
        return fallback;
    }
    return {v.x, v.y};
}

ManJointSpec ReadJoint(const Entry& j) {
    ManJointSpec out;
    // None is not among the choices, so it stays the mark of a body whose joint was never read,
    // which is the pelvis.
    out.type = j.Choice<ManJointSpec::Type>(
        "type", {{"character", ManJointSpec::Type::Character}, {"hinge", ManJointSpec::Type::Hinge}},
        ManJointSpec::Type::Character);
    out.at = j.Vec3("at", out.at);
    out.axis = j.Vec3("axis", out.axis);
    if (out.type == ManJointSpec::Type::Character) {
        out.swingAxis = j.Vec3("swingAxis", out.swingAxis);
        std::tie(out.lowTwist, out.highTwist) = ReadPair(j, "twist", {-20.0f, 20.0f}, Between(-180.0, 180.0));
        out.swing1 = j.Number("swing1", 30.0f, Between(0.0, 180.0));
        out.swing2 = j.Number("swing2", 30.0f, Between(0.0, 180.0));
    } else {
        std::tie(out.min, out.max) = ReadPair(j, "limits", {0.0f, 90.0f}, Between(-180.0, 180.0));
    }
    return out;
}

// Faults come in two grades here. A wrong name, parent or missing key throws and ends the whole
// man, since later bodies and joints depend on the order; a bad size or shape is replaced so that
// the man can still be built.
ManBodySpec ReadBody(const Entry& j, size_t index) {
    ManBodySpec b;
    if (!j.exists() || !j.Require({"name", "parent", "shape"})) throw Unbuildable{"body " + std::to_string(index) + " cannot be read"};
    b.name = j.Text("name", "");
    if (b.name != kManBodyNames[index])
        throw Unbuildable{"body " + std::to_string(index) + " is \"" + b.name + "\", where \"" + kManBodyNames[index] +
                          "\" belongs"};
    // The fallback -2 fails both tests below, so an unreadable parent is refused instead of
    // passing for the pelvis's -1.
    b.parent = j.Int("parent", -2);
    // Demanding an earlier parent rules out cycles and lets the builder join each body as soon as
    // it is made. Body 3, for example, may hang on 0, 1 or 2, but not on 3 or 4.
    if (index == 0 ? b.parent != -1 : (b.parent < 0 || b.parent >= static_cast<int>(index)))
        throw Unbuildable{"body \"" + b.name + "\" has parent " + std::to_string(b.parent) +
                          "; the pelvis has -1, every other body an earlier one"};
    b.position = j.Vec3("position", b.position);
    b.mass = j.Number("mass", 1.0f, Positive());
    b.colour = j.Text("role", std::string());
    // An unknown shape takes the one its size fits: one number a sphere, two a capsule, three a box.
    const size_t sizes = j.Count("size");
    // Any count other than one or two, zero included, ends up as a box.
    const ManBodySpec::Shape bySize =
        sizes == 1 ? ManBodySpec::Shape::Sphere : sizes == 2 ? ManBodySpec::Shape::Capsule : ManBodySpec::Shape::Box;
    b.shape = j.Choice<ManBodySpec::Shape>(
        "shape", {{"box", ManBodySpec::Shape::Box}, {"capsule", ManBodySpec::Shape::Capsule}, {"sphere", ManBodySpec::Shape::Sphere}},
        bySize);
    constexpr float kSize = 0.1f;  // a body whose size cannot be read is small but there
    switch (b.shape) {
    case ManBodySpec::Shape::Box:
        b.boxSize = j.Vec3("size", glm::vec3(kSize), Positive());
        break;
    case ManBodySpec::Shape::Capsule: {
        // The fallback length is twice the radius, 0.2 for 0.1, the shortest a capsule can be when
        // measured end to end.
        const glm::vec2 size = j.Vec2("size", {kSize, 2.0f * kSize}, Positive());
        b.radius = size.x;
        b.length = size.y;
        b.direction = j.Choice<int>("axis", {{"x", 0}, {"y", 1}, {"z", 2}}, 1);
        break;
    }
    case ManBodySpec::Shape::Sphere: {
        const std::vector<float> size = j.Numbers("size", Positive());
        b.radius = size.size() == 1 ? size[0] : kSize;
        if (size.size() != 1) j.Fault("size", "is not [radius]", "using " + std::to_string(kSize));
        break;
    }
    }
    if (index > 0) b.joint = ReadJoint(j.Child("joint"));
    return b;
}

std::optional<MenData> ReadMen(const Entry& root) {
    MenData d;
    d.linearDrag = root.Number("linearDrag", d.linearDrag, AtLeast(0.0));
    d.angularDrag = root.Number("angularDrag", d.angularDrag, AtLeast(0.0));
    d.friction = root.Number("friction", d.friction, AtLeast(0.0));
    // Kept outside the try block because the role check further down reports its faults on these
    // same entries. Both lists share their indices, as ReadBody adds one body per slot or throws.
    const std::vector<Entry> bodies = root.Slots("bodies");
    try {
        if (bodies.size() != kManBodyNames.size())
            throw Unbuildable{"\"bodies\" lists " + std::to_string(bodies.size()) + " bodies, not the eleven of a man"};
        for (size_t i = 0; i < bodies.size(); ++i) d.bodies.push_back(ReadBody(bodies[i], i));
    } catch (const Unbuildable& e) {
        root.Problem(e.why + "; no man can be built");
        return std::nullopt;
    }
    for (const Entry& l : root.List("looks")) {
        ManLook look;
        // Unnamed looks are numbered from one by their place in the list, so a nameless third look
        // becomes "Look3".
        look.name = l.Text("name", "Look" + std::to_string(d.looks.size() + 1));
        look.width = l.Number("width", 1.0f, Between(0.2, 5.0));
        look.height = l.Number("height", 1.0f, Between(0.2, 5.0));
        look.colours = l.ColorMembers("colors");
        d.looks.push_back(std::move(look));
    }
    // A role that some look has no colour for turns that body magenta there.
    for (size_t i = 0; i < d.bodies.size(); ++i) {
        const std::string& role = d.bodies[i].colour;
        bool missing = false;
        for (ManLook& look : d.looks)
            if (std::none_of(look.colours.begin(), look.colours.end(), [&](const auto& c) { return c.first == role; })) {
                // Adding the entry makes the gap count as filled. A role shared by several bodies
                // is therefore reported once, at the first body that uses it.
                look.colours.emplace_back(role, content::BadColor());
                missing = true;
            }
        if (missing) bodies[i].Fault("role", "is no colour of every look", "drawn magenta where it is not");
    }
    if (d.looks.empty()) {
        root.Problem("\"looks\" lists no look; no man can be built");
        return std::nullopt;
    }
    const Entry s = root.Child("splash");
    SplashSpec& sp = d.splash;
    // Each splash value falls back to the default already in SplashSpec, so the table need only
    // give what differs.
    sp.colour = s.ColorAt("color", sp.colour);
    sp.count = s.Int("count", sp.count, Between(0, 1000));
    std::tie(sp.minSpeed, sp.maxSpeed) = ReadPair(s, "speed", {sp.minSpeed, sp.maxSpeed}, AtLeast(0.0));
    std::tie(sp.minSize, sp.maxSize) = ReadPair(s, "size", {sp.minSize, sp.maxSize}, Positive());
    std::tie(sp.minLifetime, sp.maxLifetime) = ReadPair(s, "lifetime", {sp.minLifetime, sp.maxLifetime}, Positive());
    sp.gravity = s.Number("gravity", sp.gravity);
    return d;
}

// Root-space sizes and positions stretched by a look's proportions.
glm::vec3 Stretch(const glm::vec3& v, const ManLook& look) { return {v.x * look.width, v.y * look.height, v.z * look.width}; }
float AxisScale(int direction, const ManLook& look) { return direction == 1 ? look.height : look.width; }

// The mesh sits on a child object so that its scale stays off the body itself. The collider gets
// sizes already stretched by the look, and a scale on the body would stretch them a second time,
// along with the joint anchors. The renderer goes back to the caller through mesh.
void AddShape(GameObject& obj, const ManBodySpec& b, const ManLook& look, const MenData& d, Ref<MeshRenderer>& mesh) {
    Scene& scene = obj.scene();
    GameObject& meshObj = scene.CreateObject(b.name + "Mesh", &obj.transform());
    auto& renderer = meshObj.AddComponent<MeshRenderer>();
    renderer.material.color = look.ColourOf(b.colour);
    // One body casts the blob shadow, which gives a man a single shadow instead of eleven.
    renderer.castsBlobShadow = b.name == "Pelvis";
    mesh.Reset(&renderer);
    Collider* collider = nullptr;
    switch (b.shape) {
    case ManBodySpec::Shape::Box: {
        const glm::vec3 size = Stretch(b.boxSize, look);
        collider = &obj.AddComponent<BoxCollider>(glm::vec3(0.0f), size);
        renderer.shape = MeshShape::Box;
        meshObj.transform().SetLocalScale(size);
        break;
    }
    case ManBodySpec::Shape::Capsule: {
        const float r = b.radius * look.width;
        // A wide look can make the capsule thicker than it is long, so the length is held at the
        // diameter or more. Radius 0.1 and length 0.3 along y, with width 2 and height 1, give r =
        // 0.2 and len = 0.4.
        const float len = std::max(b.length * AxisScale(b.direction, look), 2.0f * r);
        collider = &obj.AddComponent<CapsuleCollider>(glm::vec3(0.0f), r, len, b.direction);
        renderer.shape = MeshShape::Capsule;
        // The capsule mesh is 1 across and 2 long along y.
        meshObj.transform().SetLocalScale({2.0f * r, len / 2.0f, 2.0f * r});
        // The mesh stands along y while the collider takes its direction as a number, so only the
        // mesh has to be turned: about z to lie along x, about x to lie along z.
        if (b.direction == 0) meshObj.transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
        if (b.direction == 2) meshObj.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        break;
    }
    case ManBodySpec::Shape::Sphere: {
        // Only the width counts, so that a head stays round in a tall look.
        const float r = b.radius * look.width;
        collider = &obj.AddComponent<SphereCollider>(glm::vec3(0.0f), r);
        renderer.shape = MeshShape::Sphere;
        meshObj.transform().SetLocalScale(glm::vec3(2.0f * r));
        break;
    }
    }
    // Only the friction is replaced; the bounciness the collider came with is kept.
    collider->SetMaterial({d.friction, collider->material().bounciness});
}

void AddJoint(GameObject& obj, const ManBodySpec& b, const ManLook& look, Rigidbody& parent) {
    // Both points are in root space, and their difference is the anchor in the body's own space
    // because bodies are placed without rotation or scale. A joint at y 0.9 on a body at y 0.7,
    // with height 1.1, gives 0.99 - 0.77 = 0.22.
    const glm::vec3 anchor = Stretch(b.joint.at, look) - Stretch(b.position, look);
    if (b.joint.type == ManJointSpec::Type::Hinge) {
        auto& hinge = obj.AddComponent<HingeJoint>();
        hinge.useLimits = true;
        hinge.limits = {b.joint.min, b.joint.max};
        hinge.anchor = anchor;
        hinge.axis = b.joint.axis;
        hinge.connectedBody.Reset(&parent);
        return;
    }
    auto& joint = obj.AddComponent<CharacterJoint>();
    joint.anchor = anchor;
    joint.axis = b.joint.axis;
    joint.swingAxis = b.joint.swingAxis;
    joint.lowTwistLimit = b.joint.lowTwist;
    joint.highTwistLimit = b.joint.highTwist;
    joint.swing1Limit = b.joint.swing1;
    joint.swing2Limit = b.joint.swing2;
    joint.connectedBody.Reset(&parent);
}

// With no loop and no steady rate, one play gives one burst of s.count drops at time zero. It does
// not start by itself and has to be played by whoever holds it.
ParticleSystem& AddSplash(GameObject& root, const SplashSpec& s) {
    GameObject& obj = root.scene().CreateObject("WaterEffect", &root.transform());
    auto& fx = obj.AddComponent<ParticleSystem>();
    fx.main.duration = 0.2f;
    fx.main.loop = false;
    fx.main.playOnAwake = false;
    fx.main.startLifetime = Range(s.minLifetime, s.maxLifetime);
    fx.main.startSpeed = Range(s.minSpeed, s.maxSpeed);
    fx.main.startSize = Range(s.minSize, s.maxSize);
    fx.main.SetStartColor(s.colour);
    fx.main.gravityModifier = s.gravity;
    fx.emission.rateOverTime = 0.0f;
    fx.emission.bursts = {{0.0f, s.count}};
    fx.shape.shape = ParticleSystem::EmitShape::Hemisphere;
    fx.shape.radius = 0.3f;
    fx.overLifetime.endColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    return fx;
}

// Soft dots dropped as the pelvis moves: a short trail behind the flying man.
ParticleSystem& AddTrail(GameObject& pelvis) {
    GameObject& obj = pelvis.scene().CreateObject("Trail", &pelvis.transform());
    auto& fx = obj.AddComponent<ParticleSystem>();
    fx.main.loop = true;
    fx.main.playOnAwake = false;
    fx.main.startLifetime = Range(0.28f, 0.42f);
    fx.main.startSpeed = Range(0.0f, 0.2f);
    fx.main.startSize = Range(0.32f, 0.42f);
    // Dots must stay where they were dropped; in local space they would travel along with the
    // pelvis and form no trail.
    fx.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    fx.emission.rateOverTime = 0.0f;
    // Five dots per unit travelled means one every 0.2 units, and none while the man is still. At
    // 10 units a second, lifetimes of 0.28 to 0.42 s leave a trail of roughly 3 to 4 units.
    fx.emission.rateOverDistance = 5.0f;
    fx.shape.shape = ParticleSystem::EmitShape::Sphere;
    fx.shape.radius = 0.05f;
    fx.overLifetime.endSize = 0.15f;
    fx.overLifetime.endColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    return fx;
}

}  // namespace

std::optional<MenData> ParseMenData(const std::string& jsonText, const std::string& source) {
    const auto file = content::Source::FromText(jsonText, source);
    if (!file->ok()) return std::nullopt;
    return ReadMen(file->Root());
}

std::optional<MenData> LoadMenData(const std::string& path) {
    content::Source file(path);
    if (!file.ok()) return std::nullopt;
    return ReadMen(file.Root());
}

std::string DefaultMenDataPath() { return AssetFolder::File("men.json"); }

Template MakeManTemplate(const MenData& data, size_t lookIndex, ManAttach attach) {
    Template t;
    t.active = false;  // a man waits hidden and still until his launch
    // An index past the last look throws std::out_of_range here, before a template exists.
    const ManLook look = data.looks.at(lookIndex);
    t.name = "Man" + look.name;
    // Data, look and attach are captured by value, so the template can outlive the MenData it was
    // made from and be built many times. The data must keep ReadMen's rules: no more bodies than
    // kBodyCount, and each parent before its children.
    t.build = [data, look, attach = std::move(attach)](GameObject& root) {
        RagdollMan& man = attach(root);
        auto& outfit = root.AddComponent<ManOutfit>();
        std::array<Rigidbody*, RagdollMan::kBodyCount> bodies{};
        for (size_t i = 0; i < data.bodies.size(); ++i) {
            const ManBodySpec& b = data.bodies[i];
            GameObject& obj = root.scene().CreateObject(b.name, &root.transform());
            obj.tag = "Man";
            obj.transform().SetLocalPosition(Stretch(b.position, look));
            auto& body = obj.AddComponent<Rigidbody>();
            body.SetMass(b.mass);
            body.SetDrag(data.linearDrag);
            body.SetAngularDrag(data.angularDrag);
            bodies[i] = &body;
            Ref<MeshRenderer> mesh;
            AddShape(obj, b, look, data, mesh);
            if (b.name == "Spine") man._renderer = mesh;
            if (b.colour == "shirt") outfit.shirt.push_back(mesh);
            // The parent's pointer is already filled in, because its number is lower than i.
            if (i > 0) AddJoint(obj, b, look, *bodies[static_cast<size_t>(b.parent)]);
        }
        man.SetBodies(bodies);
        if (Rigidbody* pelvis = bodies[0]) {
            outfit.pelvis.Reset(pelvis);
            outfit.trail.Reset(&AddTrail(pelvis->gameObject()));
        }
        // Comes after the loop, once the outfit has its full list of shirt meshes and its trail.
        outfit.Wear(look.ColourOf("shirt"));
    };
    return t;
}

std::vector<Template> MakeManTemplates(const MenData& data, const ManAttach& attach) {
    std::vector<Template> out;
    for (size_t i = 0; i < data.looks.size(); ++i) out.push_back(MakeManTemplate(data, i, attach));
    return out;
}

std::vector<Template> MakePlayerManTemplates(const MenData& data) {
    // The splash is copied into the function because the templates keep it after data may be gone.
    // Each man built gets a controller and a water effect of his own.
    return MakeManTemplates(data, [splash = data.splash](GameObject& root) -> RagdollMan& {
        auto& man = root.AddComponent<ManController>();
        man.waterEffect.Reset(&AddSplash(root, splash));
        return man;
    });
}

std::vector<Template> LoadPlayerManTemplates() {
    const auto data = LoadMenData(DefaultMenDataPath());
    if (!data) return {};
    return MakePlayerManTemplates(*data);
}

} // namespace gf
