#include "content/man_templates.h"

#include "flight/man_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace gf {

const std::array<const char*, 11> kManBodyNames = {"Pelvis",     "L_Thigh",    "L_Calf",     "R_Thigh",
                                                   "R_Calf",     "Spine",      "L_UpperArm", "L_Forearm",
                                                   "R_UpperArm", "R_Forearm",  "Head"};

Color ManLook::ColourOf(const std::string& role) const {
    for (const auto& [name, colour] : colours)
        if (name == role) return colour;
    return Colors::White;
}

namespace {

using nlohmann::json;

glm::vec3 ReadVec3(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 3) throw std::runtime_error(std::string("'") + key + "' is not [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::pair<float, float> ReadPair(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 2) throw std::runtime_error(std::string("'") + key + "' is not [low, high]");
    const float lo = v[0].get<float>(), hi = v[1].get<float>();
    if (lo > hi) throw std::runtime_error(std::string("'") + key + "' has low above high");
    return {lo, hi};
}

Color ReadColour(const json& j) {
    const std::string hex = j.get<std::string>();
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("colour '" + hex + "' is not RRGGBB");
    return Rgb(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
}

int ReadAxis(const json& j) {
    const std::string a = j.value("axis", std::string("y"));
    if (a == "x") return 0;
    if (a == "y") return 1;
    if (a == "z") return 2;
    throw std::runtime_error("axis '" + a + "' is not x, y or z");
}

ManJointSpec ReadJoint(const json& j) {
    ManJointSpec out;
    const std::string type = j.at("type").get<std::string>();
    out.at = ReadVec3(j, "at");
    out.axis = ReadVec3(j, "axis");
    if (type == "character") {
        out.type = ManJointSpec::Type::Character;
        out.swingAxis = ReadVec3(j, "swingAxis");
        std::tie(out.lowTwist, out.highTwist) = ReadPair(j, "twist");
        out.swing1 = j.at("swing1").get<float>();
        out.swing2 = j.at("swing2").get<float>();
    } else if (type == "hinge") {
        out.type = ManJointSpec::Type::Hinge;
        std::tie(out.min, out.max) = ReadPair(j, "limits");
    } else {
        throw std::runtime_error("joint type '" + type + "' is not character or hinge");
    }
    return out;
}

ManBodySpec ReadBody(const json& j, size_t index) {
    ManBodySpec b;
    b.name = j.at("name").get<std::string>();
    if (b.name != kManBodyNames[index])
        throw std::runtime_error("body " + std::to_string(index) + " is '" + b.name + "', expected '" +
                                 kManBodyNames[index] + "'");
    b.parent = j.at("parent").get<int>();
    if (index == 0 ? b.parent != -1 : (b.parent < 0 || b.parent >= static_cast<int>(index)))
        throw std::runtime_error("body '" + b.name + "' has parent " + std::to_string(b.parent) +
                                 "; the pelvis has -1, every other body an earlier one");
    b.position = ReadVec3(j, "position");
    b.mass = j.at("mass").get<float>();
    if (!(b.mass > 0.0f)) throw std::runtime_error("body '" + b.name + "' needs a positive mass");
    b.colour = j.value("colour", std::string());
    const std::string shape = j.at("shape").get<std::string>();
    const json& size = j.at("size");
    auto sizeAt = [&](size_t i) {
        const float v = size.at(i).get<float>();
        if (!(v > 0.0f)) throw std::runtime_error("body '" + b.name + "' needs positive sizes");
        return v;
    };
    if (shape == "box") {
        b.shape = ManBodySpec::Shape::Box;
        b.boxSize = {sizeAt(0), sizeAt(1), sizeAt(2)};
    } else if (shape == "capsule") {
        b.shape = ManBodySpec::Shape::Capsule;
        b.radius = sizeAt(0);
        b.length = sizeAt(1);
        b.direction = ReadAxis(j);
    } else if (shape == "sphere") {
        b.shape = ManBodySpec::Shape::Sphere;
        b.radius = sizeAt(0);
    } else {
        throw std::runtime_error("body '" + b.name + "' has unknown shape '" + shape + "'");
    }
    if (index > 0) b.joint = ReadJoint(j.at("joint"));
    return b;
}

MenData ReadMen(const json& root) {
    MenData d;
    d.linearDrag = root.value("linearDrag", d.linearDrag);
    d.angularDrag = root.value("angularDrag", d.angularDrag);
    d.friction = root.value("friction", d.friction);
    const json& bodies = root.at("bodies");
    if (!bodies.is_array() || bodies.size() != kManBodyNames.size())
        throw std::runtime_error("'bodies' must list the eleven bodies");
    for (size_t i = 0; i < bodies.size(); ++i) d.bodies.push_back(ReadBody(bodies[i], i));
    const json& looks = root.at("looks");
    if (!looks.is_array() || looks.empty()) throw std::runtime_error("'looks' must list at least one look");
    for (const json& l : looks) {
        ManLook look;
        look.name = l.at("name").get<std::string>();
        look.width = l.value("width", 1.0f);
        look.height = l.value("height", 1.0f);
        if (!(look.width > 0.0f) || !(look.height > 0.0f))
            throw std::runtime_error("look '" + look.name + "' needs positive proportions");
        for (const auto& [role, hex] : l.at("colours").items()) look.colours.emplace_back(role, ReadColour(hex));
        d.looks.push_back(std::move(look));
    }
    if (root.contains("splash")) {
        const json& s = root.at("splash");
        SplashSpec& sp = d.splash;
        if (s.contains("colour")) sp.colour = ReadColour(s.at("colour"));
        sp.count = s.value("count", sp.count);
        if (s.contains("speed")) std::tie(sp.minSpeed, sp.maxSpeed) = ReadPair(s, "speed");
        if (s.contains("size")) std::tie(sp.minSize, sp.maxSize) = ReadPair(s, "size");
        if (s.contains("lifetime")) std::tie(sp.minLifetime, sp.maxLifetime) = ReadPair(s, "lifetime");
        sp.gravity = s.value("gravity", sp.gravity);
    }
    return d;
}

// Root-space sizes and positions stretched by a look's proportions.
glm::vec3 Stretch(const glm::vec3& v, const ManLook& look) { return {v.x * look.width, v.y * look.height, v.z * look.width}; }
float AxisScale(int direction, const ManLook& look) { return direction == 1 ? look.height : look.width; }

void AddShape(GameObject& obj, const ManBodySpec& b, const ManLook& look, const MenData& d, Ref<MeshRenderer>& mesh) {
    Scene& scene = obj.scene();
    GameObject& meshObj = scene.CreateObject(b.name + "Mesh", &obj.transform());
    auto& renderer = meshObj.AddComponent<MeshRenderer>();
    renderer.material.color = look.ColourOf(b.colour);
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
        const float len = std::max(b.length * AxisScale(b.direction, look), 2.0f * r);
        collider = &obj.AddComponent<CapsuleCollider>(glm::vec3(0.0f), r, len, b.direction);
        renderer.shape = MeshShape::Capsule;
        // The capsule mesh is 1 across and 2 long along y.
        meshObj.transform().SetLocalScale({2.0f * r, len / 2.0f, 2.0f * r});
        if (b.direction == 0) meshObj.transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
        if (b.direction == 2) meshObj.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        break;
    }
    case ManBodySpec::Shape::Sphere: {
        const float r = b.radius * look.width;
        collider = &obj.AddComponent<SphereCollider>(glm::vec3(0.0f), r);
        renderer.shape = MeshShape::Sphere;
        meshObj.transform().SetLocalScale(glm::vec3(2.0f * r));
        break;
    }
    }
    collider->SetMaterial({d.friction, collider->material().bounciness});
}

void AddJoint(GameObject& obj, const ManBodySpec& b, const ManLook& look, Rigidbody& parent) {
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

}  // namespace

std::optional<MenData> ParseMenData(const std::string& jsonText, const std::string& source) {
    try {
        return ReadMen(json::parse(jsonText));
    } catch (const std::exception& e) {
        Log::Error("men: " + source + ": " + e.what() + "; these men are not used");
        return std::nullopt;
    }
}

std::optional<MenData> LoadMenData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("men: cannot read " + path + "; these men are not used");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMenData(text.str(), path);
}

std::string DefaultMenDataPath() { return std::string(GF_ASSET_DIR) + "/men.json"; }

Template MakeManTemplate(const MenData& data, size_t lookIndex, ManAttach attach) {
    Template t;
    t.active = false;  // a man waits hidden and still until his launch
    const ManLook look = data.looks.at(lookIndex);
    t.name = "Man" + look.name;
    t.build = [data, look, attach = std::move(attach)](GameObject& root) {
        RagdollMan& man = attach(root);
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
            if (i > 0) AddJoint(obj, b, look, *bodies[static_cast<size_t>(b.parent)]);
        }
        man.SetBodies(bodies);
    };
    return t;
}

std::vector<Template> MakeManTemplates(const MenData& data, const ManAttach& attach) {
    std::vector<Template> out;
    for (size_t i = 0; i < data.looks.size(); ++i) out.push_back(MakeManTemplate(data, i, attach));
    return out;
}

std::vector<Template> MakePlayerManTemplates(const MenData& data) {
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
