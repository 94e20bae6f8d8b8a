#include "content/car_templates.h"

#include "content/driving_json.h"
#include "driving/car_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"

#include <algorithm>
#include <stdexcept>

namespace gf {

namespace {

namespace dj = driving_json;
using nlohmann::json;

MeshShape ReadShape(const std::string& name) {
    static const std::pair<const char*, MeshShape> shapes[] = {
        {"box", MeshShape::Box},         {"sphere", MeshShape::Sphere}, {"capsule", MeshShape::Capsule},
        {"cylinder", MeshShape::Cylinder}, {"cone", MeshShape::Cone},   {"plane", MeshShape::Plane},
        {"wedge", MeshShape::Wedge},     {"torus", MeshShape::Torus},
    };
    for (const auto& [key, shape] : shapes)
        if (name == key) return shape;
    throw std::runtime_error("unknown shape '" + name + "'");
}

CarPart ReadPart(const json& j) {
    CarPart p;
    p.shape = ReadShape(j.at("shape").get<std::string>());
    p.position = dj::Vec3(j, "pos");
    p.size = dj::Vec3(j, "size");
    p.eulerAngles = dj::Vec3(j, "rot", glm::vec3(0.0f));
    p.material.color = dj::ColorAt(j, "color", Colors::White);
    p.material.emission = dj::Vec3(j, "emission", glm::vec3(0.0f));
    p.material.gloss = dj::Float(j, "gloss", p.material.gloss);
    return p;
}

CarWheels ReadWheels(const json& j) {
    CarWheels w;
    w.radius = dj::Float(j, "radius");
    w.width = dj::Float(j, "width", w.width);
    w.track = dj::Float(j, "track");
    w.front = dj::Float(j, "front");
    w.rear = dj::Float(j, "rear");
    w.mount = dj::Float(j, "mount");
    w.suspension = dj::Float(j, "suspension", w.suspension);
    w.tyre = dj::ColorAt(j, "tyre", w.tyre);
    w.rim = dj::ColorAt(j, "rim", w.rim);
    if (w.radius <= 0.0f || w.track <= 0.0f || w.front <= w.rear) throw std::runtime_error("wheels out of shape");
    return w;
}

CarDesc ReadCar(const json& j) {
    CarDesc c;
    c.number = j.at("number").get<int>();
    c.name = j.value("name", std::string());
    c.tier = j.value("tier", std::string());
    c.mass = dj::Float(j, "mass");
    c.motorForce = dj::Float(j, "motorForce");
    c.offsetY = dj::Float(j, "offsetY", c.offsetY);
    const json& box = j.at("collider");
    c.colliderCenter = dj::Vec3(box, "center");
    c.colliderSize = dj::Vec3(box, "size");
    c.centerOfMass = dj::Vec3(j, "centerOfMass");
    c.catapultPoint = dj::Vec3(j, "catapultPoint");
    c.exhaust = dj::Vec3(j, "exhaust", c.exhaust);
    c.wheels = ReadWheels(j.at("wheels"));
    for (const json& part : j.at("parts")) c.parts.push_back(ReadPart(part));
    if (c.mass <= 0.0f) throw std::runtime_error("mass must be positive");
    return c;
}

CarEffect ReadEffect(const json& all, const char* key, CarEffect e) {
    if (!all.contains(key)) return e;
    const json& j = all.at(key);
    e.color = dj::ColorAt(j, "color", e.color);
    e.color2 = dj::ColorAt(j, "color2", e.color);
    e.rate = dj::Float(j, "rate", e.rate);
    e.rateOverDistance = dj::Float(j, "rateOverDistance", e.rateOverDistance);
    e.lifetime = dj::Vec2(j, "lifetime", e.lifetime);
    e.speed = dj::Vec2(j, "speed", e.speed);
    e.size = dj::Vec2(j, "size", e.size);
    e.endSize = dj::Float(j, "endSize", e.endSize);
    e.box = dj::Vec3(j, "box", e.box);
    e.ahead = dj::Float(j, "ahead", e.ahead);
    return e;
}

uint32_t ReadConstraints(const json& list) {
    static const std::pair<const char*, uint32_t> names[] = {
        {"freezePositionX", kFreezePositionX}, {"freezePositionY", kFreezePositionY}, {"freezePositionZ", kFreezePositionZ},
        {"freezeRotationX", kFreezeRotationX}, {"freezeRotationY", kFreezeRotationY}, {"freezeRotationZ", kFreezeRotationZ},
    };
    if (!list.is_array()) throw std::runtime_error("'constraints' is not a list");
    uint32_t flags = 0;
    for (const json& item : list) {
        const std::string name = item.is_string() ? item.get<std::string>() : std::string();
        const auto* it = std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return name == n.first; });
        if (it == std::end(names)) throw std::runtime_error("unknown constraint '" + name + "'");
        flags |= it->second;
    }
    return flags;
}

CarPhysics ReadPhysics(const json& j) {
    CarPhysics p;
    p.drag = dj::Float(j, "drag", p.drag);
    p.angularDrag = dj::Float(j, "angularDrag", p.angularDrag);
    p.bodyFriction = dj::Float(j, "bodyFriction", p.bodyFriction);
    p.suspensionSpring = dj::Float(j, "suspensionSpring", p.suspensionSpring);
    p.suspensionDamper = dj::Float(j, "suspensionDamper", p.suspensionDamper);
    p.forwardStiffness = dj::Float(j, "forwardStiffness", p.forwardStiffness);
    p.sidewaysStiffness = dj::Float(j, "sidewaysStiffness", p.sidewaysStiffness);
    if (j.contains("constraints")) p.constraints = ReadConstraints(j.at("constraints"));
    return p;
}

// A car that could not be read still drives: a grey box on four wheels.
CarDesc PlainCar(int number) {
    CarDesc c;
    c.number = number;
    c.name = "Car " + std::to_string(number);
    c.tier = CarTierName(number);
    CarPart body;
    body.position = {0.0f, 0.85f, 0.0f};
    body.size = {1.7f, 0.7f, 3.8f};
    body.material.color = Rgb(0x8A8F99);
    c.parts.push_back(body);
    return c;
}

void ReadCars(const json& root, CarLibrary& lib, const std::string& path) {
    if (!root.contains("cars") || !root.at("cars").is_array()) throw std::runtime_error("no 'cars' list");
    std::vector<bool> seen(kPlayerCarCount, false);
    for (const json& entry : root.at("cars")) {
        const int number = entry.is_object() ? entry.value("number", -1) : -1;
        if (number < 0 || number >= kPlayerCarCount) {
            Log::Warn("content: " + path + ": a car without a number in 0.." + std::to_string(kPlayerCarCount - 1) + " is left out");
            continue;
        }
        if (seen[static_cast<size_t>(number)]) {
            Log::Warn("content: " + path + ": car " + std::to_string(number) + " is listed twice; the first one stays");
            continue;
        }
        seen[static_cast<size_t>(number)] = true;
        try {
            lib.cars[static_cast<size_t>(number)] = ReadCar(entry);
        } catch (const std::exception& e) {
            Log::Warn("content: " + path + ": car " + std::to_string(number) + ": " + e.what() + "; it gets a plain look");
        }
    }
    for (int n = 0; n < kPlayerCarCount; ++n)
        if (!seen[static_cast<size_t>(n)]) Log::Warn("content: " + path + ": car " + std::to_string(n) + " is missing; it gets a plain look");
}

// ---- building one car

void BuildCar(GameObject& root, const CarLibrary& lib, const CarDesc& car) {
    root.tag = "Car";
    root.transform().SetLocalPosition(lib.start);

    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(car.mass);
    body.SetDrag(lib.physics.drag);
    body.SetAngularDrag(lib.physics.angularDrag);
    body.SetConstraints(lib.physics.constraints);
    body.SetIsKinematic(true);  // parked until the car starts
    auto& box = root.AddComponent<BoxCollider>(car.colliderCenter, car.colliderSize);
    box.SetMaterial({lib.physics.bodyFriction, box.material().bounciness});

    GameObject& shell = AddCarChild(root, "Body", glm::vec3(0.0f));
    for (size_t i = 0; i < car.parts.size(); ++i) AddCarMesh(shell, "Part" + std::to_string(i), car.parts[i]);

    const CarWheels& w = car.wheels;
    const CarWheelSet wheels = AddFourWheels(root, w, lib.physics);
    WheelCollider* const* colliders = wheels.colliders;
    Transform* const* visuals = wheels.visuals;

    GameObject& centre = AddCarChild(root, "CenterOfMass", car.centerOfMass);
    GameObject& catapult = AddCarChild(root, "CatapultPoint", car.catapultPoint);

    ParticleSystem& smoke = AddEffect(root, "Smoke", car.exhaust, lib.effects.smoke);
    smoke.shape.shape = ParticleSystem::EmitShape::Cone;
    smoke.shape.angle = 18.0f;
    smoke.shape.radius = 0.06f;
    smoke.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // out of the back
    smoke.main.gravityModifier = -0.05f;

    ParticleSystem& trail = AddEffect(root, "WheelTrail", {0.0f, 0.05f, w.rear}, lib.effects.wheelTrail);
    trail.shape.shape = ParticleSystem::EmitShape::Box;
    trail.shape.boxSize = {w.track + w.width, 0.02f, 0.2f};

    ParticleSystem& fire = AddEffect(root, "Fire", car.exhaust, lib.effects.fire);
    fire.shape.shape = ParticleSystem::EmitShape::Cone;
    fire.shape.angle = 10.0f;
    fire.shape.radius = 0.05f;
    fire.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    fire.renderer.additive = true;

    const CarEffect& windLook = lib.effects.wind;
    ParticleSystem& wind = AddEffect(root, "Wind", {0.0f, car.colliderCenter.y, car.colliderSize.z * 0.5f + windLook.ahead}, windLook);
    wind.shape.shape = ParticleSystem::EmitShape::Box;
    wind.shape.boxSize = windLook.box;
    wind.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // streaks rush past towards the back
    wind.renderer.stretch = true;
    wind.renderer.lengthScale = 6.0f;
    wind.main.simulationSpace = ParticleSystem::SimulationSpace::Local;

    auto& controller = root.AddComponent<CarController>();
    controller.centerOfMass = &centre.transform();
    controller.catapultPoint = &catapult.transform();
    controller.front_Left_Wheel_Collider = colliders[0];
    controller.front_Right_Wheel_Collider = colliders[1];
    controller.rear_Left_Wheel_Collider = colliders[2];
    controller.rear_Right_Wheel_Collider = colliders[3];
    controller.front_Left_Wheel = visuals[0];
    controller.front_Right_Wheel = visuals[1];
    controller.rear_Left_Wheel = visuals[2];
    controller.rear_Right_Wheel = visuals[3];
    controller.smokePS = &smoke;
    controller.wheelTrailPS = &trail;
    controller.firePS = &fire;
    controller.windPS = &wind;
    controller.motorForce = car.motorForce;
    controller.offsetY = car.offsetY;
}

} // namespace

// ---- pieces the opponents' cars are built from too

CarWheelSet AddFourWheels(GameObject& root, const CarWheels& w, const CarPhysics& physics) {
    const float half = w.track * 0.5f;
    // Left is −x: the track runs along +z with y up.
    const glm::vec3 mounts[4] = {{-half, w.mount, w.front}, {half, w.mount, w.front}, {-half, w.mount, w.rear}, {half, w.mount, w.rear}};
    const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    CarWheelSet set;
    for (int i = 0; i < 4; ++i) {
        set.colliders[i] = &AddWheelCollider(root, std::string(names[i]) + "WheelCollider", mounts[i], w, physics);
        // Hanging at rest: mount minus the suspension travel.
        set.visuals[i] = &AddVisibleWheel(root, std::string(names[i]) + "Wheel", mounts[i] - glm::vec3(0.0f, w.suspension * 0.5f, 0.0f), w);
    }
    return set;
}

WheelCollider& AddWheelCollider(GameObject& root, const std::string& name, glm::vec3 position, const CarWheels& w,
                                const CarPhysics& physics) {
    GameObject& obj = AddCarChild(root, name, position);
    auto& wheel = obj.AddComponent<WheelCollider>();
    wheel.radius = w.radius;
    wheel.suspensionDistance = w.suspension;
    wheel.suspensionSpring.spring = physics.suspensionSpring;
    wheel.suspensionSpring.damper = physics.suspensionDamper;
    wheel.forwardFriction.stiffness = physics.forwardStiffness;
    wheel.sidewaysFriction.stiffness = physics.sidewaysStiffness;
    return wheel;
}

ParticleSystem& AddEffect(GameObject& root, const std::string& name, glm::vec3 position, const CarEffect& e) {
    GameObject& obj = AddCarChild(root, name, position);
    auto& ps = obj.AddComponent<ParticleSystem>();
    ps.main.loop = true;
    ps.main.startLifetime = Range(e.lifetime.x, e.lifetime.y);
    ps.main.startSpeed = Range(e.speed.x, e.speed.y);
    ps.main.startSize = Range(e.size.x, e.size.y);
    ps.main.startColor = e.color;
    ps.main.startColor2 = e.color2;
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = e.rate;
    ps.emission.rateOverDistance = e.rateOverDistance;
    ps.overLifetime.endSize = e.endSize;
    ps.overLifetime.endColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    return ps;
}

GameObject& AddCarChild(GameObject& parent, const std::string& name, glm::vec3 position) {
    GameObject& obj = parent.scene().CreateObject(name, &parent.transform());
    obj.transform().SetLocalPosition(position);
    return obj;
}

void AddCarMesh(GameObject& parent, const std::string& name, const CarPart& part) {
    GameObject& obj = AddCarChild(parent, name, part.position);
    obj.transform().SetLocalEulerAngles(part.eulerAngles);
    // Primitive sizes: a cylinder or capsule is 2 high, the others 1.
    glm::vec3 scale = part.size;
    if (part.shape == MeshShape::Cylinder || part.shape == MeshShape::Capsule) scale.y *= 0.5f;
    obj.transform().SetLocalScale(scale);
    auto& mesh = obj.AddComponent<MeshRenderer>(part.shape, part.material.color);
    mesh.material = part.material;
}

// The visible wheel: a tyre with its rim, turned so the cylinder's axis runs along x.
Transform& AddVisibleWheel(GameObject& root, const std::string& name, glm::vec3 position, const CarWheels& w) {
    GameObject& wheel = AddCarChild(root, name, position);
    CarPart tyre;
    tyre.shape = MeshShape::Cylinder;
    tyre.size = {2.0f * w.radius, w.width, 2.0f * w.radius};
    tyre.eulerAngles = {0.0f, 0.0f, 90.0f};
    tyre.material.color = w.tyre;
    tyre.material.gloss = 0.1f;
    AddCarMesh(wheel, "Tyre", tyre);
    CarPart rim = tyre;
    rim.size = {1.25f * w.radius, w.width * 1.06f, 1.25f * w.radius};
    rim.material.color = w.rim;
    rim.material.gloss = 0.8f;
    AddCarMesh(wheel, "Rim", rim);
    return wheel.transform();
}


const char* CarTierName(int number) {
    if (number < kCarsPerTier) return "RARE";
    if (number < 2 * kCarsPerTier) return "EPIC";
    if (number < 3 * kCarsPerTier) return "LEGENDARY";
    return "UNIQUE";
}

std::string CarsAssetPath() { return std::string(GF_ASSET_DIR) + "/cars.json"; }

CarLibrary LoadCarLibrary(const std::string& path) {
    CarLibrary lib;
    lib.tiers = {"RARE", "EPIC", "LEGENDARY", "UNIQUE"};
    for (int n = 0; n < kPlayerCarCount; ++n) lib.cars.push_back(PlainCar(n));
    auto root = dj::LoadFile(path);
    if (!root) {
        Log::Error("content: the cars keep a plain look");
        return lib;
    }
    try {
        lib.start = dj::Vec3(*root, "start", lib.start);
        if (root->contains("physics")) lib.physics = ReadPhysics(root->at("physics"));
        if (root->contains("effects")) {
            const json& fx = root->at("effects");
            lib.effects.smoke = ReadEffect(fx, "smoke", lib.effects.smoke);
            lib.effects.wheelTrail = ReadEffect(fx, "wheelTrail", lib.effects.wheelTrail);
            lib.effects.fire = ReadEffect(fx, "fire", lib.effects.fire);
            lib.effects.wind = ReadEffect(fx, "wind", lib.effects.wind);
        }
        ReadCars(*root, lib, path);
    } catch (const std::exception& e) {
        Log::Error("content: " + path + ": " + e.what() + "; the cars keep a plain look");
    }
    return lib;
}

Template MakeCarTemplate(const CarLibrary& library, int number) {
    const CarDesc& car = library.cars.at(static_cast<size_t>(number));
    // The builder keeps its own copy: templates outlive the library they were made from.
    auto shared = std::make_shared<const std::pair<CarLibrary, CarDesc>>(
        CarLibrary{library.start, library.tiers, library.physics, library.effects, {}}, car);
    return Template{"Car" + std::to_string(number) + " " + car.name,
                    [shared](GameObject& root) { BuildCar(root, shared->first, shared->second); }, true};
}

std::vector<Template> MakeCarTemplates(const CarLibrary& library) {
    std::vector<Template> out;
    for (int n = 0; n < static_cast<int>(library.cars.size()); ++n) out.push_back(MakeCarTemplate(library, n));
    return out;
}

} // namespace gf
