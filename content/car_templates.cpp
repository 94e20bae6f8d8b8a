/*
 * Reads the car library from JSON and makes templates that build a drivable car from it.
 * LoadCarLibrary first fills the library with plain cars, then the Read functions replace what the
 * file supplies, so a library is complete whatever the file lacks. MakeCarTemplate captures a copy
 * of one car and the shared settings; instantiating the template runs BuildCar, which adds the
 * body, meshes, wheels and particle effects and finally wires them into a CarController. The Add
 * functions below it are plain building steps that work on any root object.
 */
#include "content/car_templates.h"

#include "content/content_reader.h"
#include "driving/car_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"
#include "platform/storage/asset_folder.h"

#include <algorithm>

namespace gf {

namespace {

using content::Entry;
using content::AtLeast;
using content::Between;
using content::Positive;

// No key is required here: a part that gives nothing becomes a white box 0.2 on each side.
CarPart ReadCarPart(const Entry& j) {
    CarPart p;
    p.shape = j.Choice<MeshShape>("shape",
                                  {{"box", MeshShape::Box},
                                   {"sphere", MeshShape::Sphere},
                                   {"capsule", MeshShape::Capsule},
                                   {"cylinder", MeshShape::Cylinder},
                                   {"cone", MeshShape::Cone},
                                   {"plane", MeshShape::Plane},
                                   {"wedge", MeshShape::Wedge},
                                   {"torus", MeshShape::Torus}},
                                  MeshShape::Box);
    p.position = j.Vec3("pos", p.position);
    p.size = j.Vec3("size", glm::vec3(0.2f), AtLeast(0.0));
    p.eulerAngles = j.Vec3("rot", glm::vec3(0.0f));
    p.material.color = j.ColorAt("color", Colors::White);
    p.material.emission = j.Vec3("emission", glm::vec3(0.0f), AtLeast(0.0));
    p.material.gloss = j.Number("gloss", p.material.gloss, Between(0.0, 1.0));
    return p;
}

CarWheels ReadWheels(const Entry& j) {
    CarWheels w;
    w.radius = j.Number("radius", w.radius, Positive());
    w.width = j.Number("width", w.width, Positive());
    w.track = j.Number("track", w.track, Positive());
    w.front = j.Number("front", w.front);
    w.rear = j.Number("rear", w.rear);
    w.mount = j.Number("mount", w.mount);
    w.suspension = j.Number("suspension", w.suspension, AtLeast(0.0));
    w.tyre = j.ColorAt("tyreColor", w.tyre);
    w.rim = j.ColorAt("rimColor", w.rim);
    // Front and rear are z positions with the car facing +z, so equal values are refused as well.
    // Both are replaced together, because mending one alone could still leave them out of order:
    // front -1 with rear 2 would stay wrong if only one took its default.
    if (w.front <= w.rear) {
        const CarWheels plain;
        j.Fault("front", "is not ahead of \"rear\"", "using the plain car's axles");
        w.front = plain.front;
        w.rear = plain.rear;
    }
    return w;
}

// A car with what can be read of it; the values it needs and lacks are those of the plain car.
CarDesc ReadCar(const Entry& j, CarDesc c) {
    c.name = j.Text("name", c.name);
    c.tier = j.Text("tier", c.tier);
    // The result is not used: a missing key is reported, and the car is still read with the plain
    // car's values that came in through c.
    j.Require({"mass", "motorForce", "collider", "centerOfMass", "catapultPoint", "wheels", "parts"});
    c.mass = j.Number("mass", c.mass, Positive());
    c.motorForce = j.Number("motorForce", c.motorForce, AtLeast(0.0));
    c.offsetY = j.Number("offsetY", c.offsetY);
    const Entry box = j.Child("collider");
    c.colliderCenter = box.Vec3("center", c.colliderCenter);
    c.colliderSize = box.Vec3("size", c.colliderSize, Positive());
    c.centerOfMass = j.Vec3("centerOfMass", c.centerOfMass);
    c.catapultPoint = j.Vec3("catapultPoint", c.catapultPoint);
    c.exhaust = j.Vec3("exhaust", c.exhaust);
    if (j.Has("wheels")) c.wheels = ReadWheels(j.Child("wheels"));
    if (j.Has("parts")) {
        // Clearing drops the plain car's grey box, which would otherwise be drawn inside the real
        // body. It happens only when the key is present, so a car without \"parts\" keeps the box.
        c.parts.clear();
        for (const Entry& part : j.List("parts")) c.parts.push_back(ReadCarPart(part));
    }
    return c;
}

CarEffect ReadEffect(const Entry& all, const char* key, CarEffect e) {
    if (!all.Has(key)) return e;
    const Entry j = all.Child(key);
    e.color = j.ColorAt("color", e.color);
    // The fallback is the colour just read, not the default second colour. A file that gives only
    // \"color\" thus gets one even colour instead of a mix with a default it never asked for.
    e.color2 = j.ColorAt("color2", e.color);
    e.rate = j.Number("rate", e.rate, AtLeast(0.0));
    e.rateOverDistance = j.Number("rateOverDistance", e.rateOverDistance, AtLeast(0.0));
    e.lifetime = j.Vec2("lifetime", e.lifetime, Positive());
    e.speed = j.Vec2("speed", e.speed, AtLeast(0.0));
    e.size = j.Vec2("size", e.size, Positive());
    e.endSize = j.Number("endSize", e.endSize, AtLeast(0.0));
    e.box = j.Vec3("box", e.box, AtLeast(0.0));
    e.ahead = j.Number("ahead", e.ahead);
    return e;
}

uint32_t ReadConstraints(const Entry& physics) {
    static const std::pair<const char*, uint32_t> names[] = {
        {"freezePositionX", kFreezePositionX}, {"freezePositionY", kFreezePositionY}, {"freezePositionZ", kFreezePositionZ},
        {"freezeRotationX", kFreezeRotationX}, {"freezeRotationY", kFreezeRotationY}, {"freezeRotationZ", kFreezeRotationZ},
    };
    uint32_t flags = 0;
    // The flags are combined with OR, so the order of the names and any repeats make no
    // difference, and an unknown name costs only itself.
    for (const std::string& name : physics.Texts("constraints")) {
        const auto* it = std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return name == n.first; });
        if (it == std::end(names))
            physics.Problem("\"constraints\" holds the unknown \"" + name + "\"; left out");
        else
            flags |= it->second;
    }
    return flags;
}

CarPhysics ReadPhysics(const Entry& j) {
    CarPhysics p;
    p.drag = j.Number("drag", p.drag, AtLeast(0.0));
    p.angularDrag = j.Number("angularDrag", p.angularDrag, AtLeast(0.0));
    p.bodyFriction = j.Number("bodyFriction", p.bodyFriction, AtLeast(0.0));
    p.suspensionSpring = j.Number("suspensionSpring", p.suspensionSpring, Positive());
    p.suspensionDamper = j.Number("suspensionDamper", p.suspensionDamper, AtLeast(0.0));
    p.forwardStiffness = j.Number("forwardStiffness", p.forwardStiffness, Positive());
    p.sidewaysStiffness = j.Number("sidewaysStiffness", p.sidewaysStiffness, Positive());
    // A given list replaces the default flags and does not add to them: an empty list yields 0,
    // which freezes nothing. Only a missing key keeps the defaults.
    if (j.Has("constraints")) p.constraints = ReadConstraints(j);
    return p;
}

// A car that could not be read still drives: a grey box on four wheels.
CarDesc PlainCar(int number) {
    // The number is set here and ReadCar leaves it alone, so a car read from the file still
    // carries the number of the slot it fills.
    CarDesc c;
    c.number = number;
    c.name = "Car " + std::to_string(number);
    c.tier = CarTierName(number);
    CarPart body;
    body.position = {0.0f, 0.85f, 0.0f};
    body.size = {1.7f, 0.7f, 3.8f};
    body.material.color = Rgb(0x8A8F99);
    // The body goes in as the first part because BuildCar takes the paint colour and the wheel
    // arches from parts.front().
    c.parts.push_back(body);
    return c;
}

// lib.cars must already hold kPlayerCarCount cars, since entries are placed by number and not
// appended. The entries may come in any order. Without a \"cars\" key the function returns early,
// so there is no extra line for each car.
void ReadCars(const Entry& root, CarLibrary& lib) {
    std::vector<bool> seen(kPlayerCarCount, false);
    if (!root.Require({"cars"})) return;
    for (const Entry& entry : root.List("cars")) {
        // Taken before the number is read, so that comparing the count afterwards shows whether
        // Int has already logged a fault. The fallback of -1 sends a missing number into the same
        // branch as one out of range.
        const int faults = content::FaultCount();
        const int number = entry.Int("number", -1);
        if (number < 0 || number >= kPlayerCarCount) {
            // One line for the entry, unless reading the number already said why.
            if (content::FaultCount() == faults)
                entry.Problem("has no car number from 0 to " + std::to_string(kPlayerCarCount - 1) + "; left out");
            continue;
        }
        if (seen[static_cast<size_t>(number)]) {
            entry.Problem("is car " + std::to_string(number) + " again; the first one stays");
            continue;
        }
        // Marked before the car is read: an entry with faulty values still claims its number, and
        // a later duplicate cannot take its place.
        seen[static_cast<size_t>(number)] = true;
        lib.cars[static_cast<size_t>(number)] = ReadCar(entry, lib.cars[static_cast<size_t>(number)]);
    }
    for (int n = 0; n < kPlayerCarCount; ++n)
        if (!seen[static_cast<size_t>(n)]) root.Problem("car " + std::to_string(n) + " is missing; it gets a plain look");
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
    // Only the friction changes; the bounciness is read back from the collider so that it keeps
    // its default.
    box.SetMaterial({lib.physics.bodyFriction, box.material().bounciness});

    GameObject& shell = AddCarChild(root, "Body", glm::vec3(0.0f));
    // The parts go in before anything else under the shell, because AddWheelArches takes the
    // shell's first child to be the body, the same part as parts.front().
    for (size_t i = 0; i < car.parts.size(); ++i) AddCarMesh(shell, "Part" + std::to_string(i), car.parts[i]);
    if (!car.parts.empty()) AddWheelArches(shell, car.wheels, car.parts.front());

    const CarWheels& w = car.wheels;
    const CarWheelSet wheels = AddFourWheels(root, w, lib.physics);
    WheelCollider* const* colliders = wheels.colliders;
    Transform* const* visuals = wheels.visuals;

    GameObject& centre = AddCarChild(root, "CenterOfMass", car.centerOfMass);
    GameObject& catapult = AddCarChild(root, "CatapultPoint", car.catapultPoint);

    ParticleSystem& smoke = AddEffect(root, "Smoke", car.exhaust, lib.effects.smoke);
    // AddEffect sets what the effects have in common, including looping and world space; each
    // block from here on sets the shape and overrides what differs.
    smoke.shape.shape = ParticleSystem::EmitShape::Cone;
    smoke.shape.angle = 18.0f;
    smoke.shape.radius = 0.06f;
    smoke.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // out of the back
    // A negative modifier turns gravity upwards, so the smoke rises slowly.
    smoke.main.gravityModifier = -0.05f;

    ParticleSystem& trail = AddEffect(root, "WheelTrail", {0.0f, 0.05f, w.rear}, lib.effects.wheelTrail);
    trail.shape.shape = ParticleSystem::EmitShape::Box;
    // The track runs between wheel centres, so adding one tyre width reaches the outer edges: a
    // track of 1.5 and a width of 0.3 give a strip 1.8 wide, laid at the rear axle.
    trail.shape.boxSize = {w.track + w.width, 0.02f, 0.2f};

    ParticleSystem& fire = AddEffect(root, "Fire", car.exhaust, lib.effects.fire);
    fire.shape.shape = ParticleSystem::EmitShape::Cone;
    fire.shape.angle = 10.0f;
    fire.shape.radius = 0.05f;
    fire.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    fire.renderer.additive = true;

    const CarEffect& windLook = lib.effects.wind;
    // Starts ahead of the nose, at the collider's middle height: a collider 4 long with \"ahead\"
    // at 3 puts the source at z = 2 + 3 = 5.
    ParticleSystem& wind = AddEffect(root, "Wind", {0.0f, car.colliderCenter.y, car.colliderSize.z * 0.5f + windLook.ahead}, windLook);
    wind.shape.shape = ParticleSystem::EmitShape::Box;
    wind.shape.boxSize = windLook.box;
    wind.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // streaks rush past towards the back
    wind.renderer.stretch = true;
    wind.renderer.lengthScale = 6.0f;
    // Undoes the world space set by AddEffect. The streaks have to travel with the car, or it
    // would drive through them and leave them behind.
    wind.main.simulationSpace = ParticleSystem::SimulationSpace::Local;

    // One shot each: a green shift leaves a short bright trail, a yellow one a puff of smoke.
    ParticleSystem& boost = AddEffect(root, "Boost", {0.0f, car.colliderCenter.y * 0.6f, -car.colliderSize.z * 0.5f}, lib.effects.boost);
    // Looping is switched off, but the effect still emits at its configured rate, for 0.55 seconds
    // each time it plays.
    boost.main.loop = false;
    boost.main.duration = 0.55f;
    boost.shape.shape = ParticleSystem::EmitShape::Box;
    boost.shape.boxSize = {car.colliderSize.x * 0.8f, 0.3f, 0.2f};
    boost.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    boost.renderer.additive = true;
    boost.renderer.stretch = true;
    boost.renderer.lengthScale = 5.0f;
    ParticleSystem& puff = AddEffect(root, "Puff", car.exhaust, lib.effects.puff);
    puff.main.loop = false;
    puff.main.duration = 0.2f;
    puff.emission.rateOverTime = 0.0f;
    // The puff's configured rate is used as a particle count, not a rate: all of them leave at
    // time 0, and a value of 12.7 is cut to 12. The steady rate is zeroed above so that no stream
    // joins the burst.
    puff.emission.bursts.push_back({0.0f, static_cast<int>(lib.effects.puff.rate)});
    puff.shape.shape = ParticleSystem::EmitShape::Cone;
    puff.shape.angle = 35.0f;
    puff.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    puff.main.gravityModifier = -0.08f;

    // Added once all the pieces exist. The pointers it gets lead to root's own children, so the
    // car and what it refers to share one life.
    auto& controller = root.AddComponent<CarController>();
    controller.boostPS = &boost;
    controller.puffPS = &puff;
    controller.centerOfMass = &centre.transform();
    controller.catapultPoint = &catapult.transform();
    controller.body = &shell.transform();
    // The indices follow the order fixed in AddFourWheels: front left, front right, rear left,
    // rear right. Changing it there means changing these eight lines as well.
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
    // A car with no parts keeps the controller's own paint value.
    if (!car.parts.empty()) controller.paint = car.parts.front().material.color;
}

} // namespace

// ---- pieces the opponents' cars are built from too

CarWheelSet AddFourWheels(GameObject& root, const CarWheels& w, const CarPhysics& physics) {
    // The track is measured between wheel centres, so a track of 1.6 places the wheels at x = -0.8
    // and 0.8.
    const float half = w.track * 0.5f;
    // Left is −x: the track runs along +z with y up.
    const glm::vec3 mounts[4] = {{-half, w.mount, w.front}, {half, w.mount, w.front}, {-half, w.mount, w.rear}, {half, w.mount, w.rear}};
    const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    CarWheelSet set;
    for (int i = 0; i < 4; ++i) {
        // The collider sits at the mount itself, while the visible wheel starts half the
        // suspension distance lower: a mount of 0.5 and a suspension of 0.2 put it at 0.4.
        // AddWheelArches uses the same height.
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
    // Only the spring, damper and stiffness are set; the other spring and friction values remain
    // the component's defaults.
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
    // In world space, particles already emitted stay where they are as the car drives on, which is
    // what leaves smoke and trails behind it.
    ps.main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps.emission.rateOverTime = e.rate;
    ps.emission.rateOverDistance = e.rateOverDistance;
    ps.overLifetime.endSize = e.endSize;
    // The end colour has an alpha of 0, so a particle fades out over its life instead of vanishing
    // at full strength.
    ps.overLifetime.endColor = Color(1.0f, 1.0f, 1.0f, 0.0f);
    return ps;
}

// The child is created in the parent's own scene, never in a global one. That lets the same
// template build a car in the game or in the separate studio scene that CarPictures uses. The
// position is relative to the parent.
GameObject& AddCarChild(GameObject& parent, const std::string& name, glm::vec3 position) {
    GameObject& obj = parent.scene().CreateObject(name, &parent.transform());
    obj.transform().SetLocalPosition(position);
    return obj;
}

// Call it after the body part has been added, since the shell's first child receives the shadow.
// If there is no child, or it has no mesh, that step is skipped and the arches are still made.
void AddWheelArches(GameObject& shell, const CarWheels& w, const CarPart& body) {
    // A dark well in each side of the body around the tyre: the arch the wheel sits in. The body's
    // footprint casts the car's shadow.
    if (Transform* first = shell.transform().firstChild())
        if (auto* mesh = first->gameObject().GetComponent<MeshRenderer>()) mesh->castsBlobShadow = true;
    // Puts the disc just on the body's side. A body 1.7 wide at x = 0 gives 0.85 + 0.012 = 0.862;
    // the disc is 0.025 thick, so its inner face at 0.8495 is barely sunk in and its outer face
    // shows. The other side uses -side, which expects a body centred on x = 0.
    const float side = body.position.x + body.size.x * 0.5f + 0.012f;
    const float y = w.mount - w.suspension * 0.5f;
    // The body's own paint at about a fifth of its brightness, so the wells suit any car colour.
    const Color well = Color(body.material.color.r * 0.22f, body.material.color.g * 0.22f, body.material.color.b * 0.24f, 1.0f);
    int n = 0;
    for (const float z : {w.front, w.rear})
        for (const float x : {-side, side}) {
            CarPart arch;
            arch.shape = MeshShape::Cylinder;
            arch.position = {x, y, z};
            // The tyre is 2 radii across and the well 2.35: with a radius of 0.4 that is 0.8
            // inside 0.94, a dark ring 0.07 wide around the wheel.
            arch.size = {2.35f * w.radius, 0.025f, 2.35f * w.radius};
            arch.eulerAngles = {0.0f, 0.0f, 90.0f};
            arch.material.color = well;
            arch.material.gloss = 0.0f;
            AddCarMesh(shell, "Arch" + std::to_string(n++), arch);
        }
}

void AddCarMesh(GameObject& parent, const std::string& name, const CarPart& part) {
    GameObject& obj = AddCarChild(parent, name, part.position);
    obj.transform().SetLocalEulerAngles(part.eulerAngles);
    // Primitive sizes: a cylinder or capsule is 2 high, the others 1.
    glm::vec3 scale = part.size;
    // Halving the height makes size mean the real extent for every shape: a cylinder of height 1
    // gets a scale of 0.5, and 0.5 times the primitive's 2 is 1 again. The scale applies before
    // the rotation, so y is the cylinder's axis even when the part is turned.
    if (part.shape == MeshShape::Cylinder || part.shape == MeshShape::Capsule) scale.y *= 0.5f;
    obj.transform().SetLocalScale(scale);
    auto& mesh = obj.AddComponent<MeshRenderer>(part.shape, part.material.color);
    // Replaces the whole material, since the constructor above took only the colour; without this,
    // emission and gloss would be lost.
    mesh.material = part.material;
}

// The visible wheel: a tyre with its rim, turned so the cylinder's axis runs along x.
Transform& AddVisibleWheel(GameObject& root, const std::string& name, glm::vec3 position, const CarWheels& w) {
    // The 90 degree turn is on the tyre and rim, not on this object. The transform returned is
    // therefore unrotated, and code that steers or spins the wheel can set its rotation without
    // tipping the tyre over.
    GameObject& wheel = AddCarChild(root, name, position);
    CarPart tyre;
    tyre.shape = MeshShape::Cylinder;
    tyre.size = {2.0f * w.radius, w.width, 2.0f * w.radius};
    tyre.eulerAngles = {0.0f, 0.0f, 90.0f};
    tyre.material.color = w.tyre;
    tyre.material.gloss = 0.1f;
    AddCarMesh(wheel, "Tyre", tyre);
    // Copied from the tyre to share its shape and turn. The rim is 6 percent wider so that its
    // faces stand clear of the tyre's: a width of 0.3 becomes 0.318, 0.009 out on each side. On
    // the same plane the two would flicker.
    CarPart rim = tyre;
    rim.size = {1.25f * w.radius, w.width * 1.06f, 1.25f * w.radius};
    rim.material.color = w.rim;
    rim.material.gloss = 0.8f;
    AddCarMesh(wheel, "Rim", rim);
    return wheel.transform();
}


// Tiers are consecutive blocks of kCarsPerTier numbers; with blocks of 5, cars 0 to 4 would be
// RARE and car 5 the first EPIC. The last tier has no upper limit, and a negative number counts as
// RARE.
const char* CarTierName(int number) {
    if (number < kCarsPerTier) return "RARE";
    if (number < 2 * kCarsPerTier) return "EPIC";
    if (number < 3 * kCarsPerTier) return "LEGENDARY";
    return "UNIQUE";
}

std::string CarsAssetPath() { return AssetFolder::File("cars.json"); }

CarLibrary LoadCarLibrary(const std::string& path) {
    CarLibrary lib;
    lib.tiers = {"RARE", "EPIC", "LEGENDARY", "UNIQUE"};
    // Done before the file is opened, for two reasons: a file that fails to load can return at
    // once with every car drivable, and ReadCars needs the slots to exist.
    for (int n = 0; n < kPlayerCarCount; ++n) lib.cars.push_back(PlainCar(n));
    content::Source file(path);
    if (!file.ok()) return lib;
    const Entry root = file.Root();
    lib.start = root.Vec3("start", lib.start);
    const std::vector<std::string> tiers = root.Texts("tiers");
    // The file's tiers are only compared with the fixed list and never stored, so a different list
    // or order is reported and has no other effect.
    if (root.Has("tiers") && tiers != lib.tiers) root.Fault("tiers", "are not RARE, EPIC, LEGENDARY, UNIQUE", "using those");
    if (root.Has("physics")) lib.physics = ReadPhysics(root.Child("physics"));
    const Entry fx = root.Child("effects");
    lib.effects.smoke = ReadEffect(fx, "smoke", lib.effects.smoke);
    lib.effects.wheelTrail = ReadEffect(fx, "wheelTrail", lib.effects.wheelTrail);
    lib.effects.fire = ReadEffect(fx, "fire", lib.effects.fire);
    lib.effects.wind = ReadEffect(fx, "wind", lib.effects.wind);
    lib.effects.boost = ReadEffect(fx, "boost", lib.effects.boost);
    lib.effects.puff = ReadEffect(fx, "puff", lib.effects.puff);
    ReadCars(root, lib);
    return lib;
}

Template MakeCarTemplate(const CarLibrary& library, int number) {
    // at() throws std::out_of_range for a number outside the library; a negative one becomes a
    // huge index in the cast and throws too.
    const CarDesc& car = library.cars.at(static_cast<size_t>(number));
    // The builder keeps its own copy: templates outlive the library they were made from.
    auto shared = std::make_shared<const std::pair<CarLibrary, CarDesc>>(
        CarLibrary{library.start, library.tiers, library.physics, library.effects, {}}, car);
    // The lambda holds a shared pointer, so copies of the template share one constant description.
    // The library copied into it has an empty car list, because BuildCar needs only the start,
    // physics and effects besides its own car; otherwise each template would carry all the cars.
    return Template{"Car" + std::to_string(number) + " " + car.name,
                    [shared](GameObject& root) { BuildCar(root, shared->first, shared->second); }, true};
}

// Templates come out in library order, and LoadCarLibrary keeps car n at index n, so the position
// in this list is the car's number. CarPictures relies on that when it looks up a car.
std::vector<Template> MakeCarTemplates(const CarLibrary& library) {
    std::vector<Template> out;
    for (int n = 0; n < static_cast<int>(library.cars.size()); ++n) out.push_back(MakeCarTemplate(library, n));
    return out;
}

} // namespace gf
