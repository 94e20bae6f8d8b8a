/*
 * Loads the opponents' cars and turns each into a template that builds the complete object.
 * LoadEnemyCarLibrary reads entries through ReadGroup and ReadEnemyCar, then evens out the two
 * groups so that a fixed number of common cars comes first in one list. MakeEnemyCarTemplate
 * copies what one car needs into a BuildData, and BuildEnemyCar works from that copy whenever the
 * template's builder runs. An opponent names its design by index into looks.cars, so the library
 * carries a copy of the designs along with the cars.
 */
#include "content/enemy_car_templates.h"

#include "content/content_reader.h"
#include "driving/enemy_car.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"
#include "platform/storage/asset_folder.h"

#include <memory>
#include <optional>

namespace gf {

namespace {

// Plain opponents when the file gives too few: the shipped cars' pull per kilogram.
constexpr float kFallbackTorquePerKg = 0.57f;

std::optional<EnemyCarDesc> ReadEnemyCar(const content::Entry& j, int lookCount) {
    EnemyCarDesc c;
    c.name = j.Text("name", std::string());
    if (!j.Require({"look", "mass", "motorForce"})) {
        j.Problem("left out");
        return std::nullopt;
    }
    // -1 lies outside the valid designs, 0 to lookCount - 1, so a negative result marks a look
    // that could not be read.
    c.look = j.Int("look", -1, content::Between(0, lookCount - 1));
    if (c.look < 0) {
        j.Problem("borrows no car design; left out");
        return std::nullopt;
    }
    if (j.Has("color")) c.paint = j.ColorAt("color", Colors::White);
    // Mass is read before motorForce, whose fallback depends on it: 1300 gives 1300 * 0.57 = 741.
    c.mass = j.Number("mass", 1300.0f, content::Positive());
    c.motorForce = j.Number("motorForce", c.mass * kFallbackTorquePerKg, content::AtLeast(0.0));
    // Left unset when the key is absent, so BuildEnemyCar can tell that apart from a given height
    // and use the design's offsetY.
    if (j.Has("offsetY")) c.offsetY = j.Number("offsetY", 2.5f);
    return c;
}

void ReadGroup(const content::Entry& root, const char* key, int lookCount, std::vector<EnemyCarDesc>& out) {
    if (!root.Require({key})) return;
    for (const content::Entry& entry : root.List(key))
        if (auto car = ReadEnemyCar(entry, lookCount)) out.push_back(std::move(*car));
}

// look must be a valid index, as at() throws otherwise. No paint is set, so the car keeps the
// design's own colours.
EnemyCarDesc PlainOpponent(int look, const CarLibrary& looks) {
    EnemyCarDesc c;
    c.look = look;
    c.name = "Opponent " + std::to_string(look);
    c.mass = looks.cars.at(static_cast<size_t>(look)).mass;
    c.motorForce = c.mass * kFallbackTorquePerKg;
    return c;
}

// Holds values, not references, so a builder does not depend on the library staying alive. physics
// is the opponents' set, while start and fire come from the player's designs.
struct BuildData {
    glm::vec3 start;
    CarPhysics physics;
    CarEffect fire;
    CarDesc look;
    EnemyCarDesc car;
};

void BuildEnemyCar(GameObject& root, const BuildData& d) {
    const CarDesc& look = d.look;
    root.tag = "Car";
    root.transform().SetLocalPosition(d.start);

    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(d.car.mass);
    body.SetDrag(d.physics.drag);
    body.SetAngularDrag(d.physics.angularDrag);
    body.SetConstraints(d.physics.constraints);
    auto& box = root.AddComponent<BoxCollider>(look.colliderCenter, look.colliderSize);
    // Only the friction is replaced; the collider's current bounciness is read back and passed on
    // unchanged.
    box.SetMaterial({d.physics.bodyFriction, box.material().bounciness});

    // The paint goes on every panel in the design's main colour, the first part's.
    GameObject& shell = AddCarChild(root, "Body", glm::vec3(0.0f));
    const Color main = look.parts.empty() ? Colors::White : look.parts.front().material.color;
    for (size_t i = 0; i < look.parts.size(); ++i) {
        CarPart part = look.parts[i];
        // The match is exact: with a red first part, other parts of that same red are repainted,
        // but a part in a slightly different red keeps its colour.
        if (d.car.paint && part.material.color == main) part.material.color = *d.car.paint;
        AddCarMesh(shell, "Part" + std::to_string(i), part);
    }
    if (!look.parts.empty()) {
        // The arches follow the first part, so they get the same paint as the main panels. Inside
        // this block body is that part, hiding the Rigidbody of the same name.
        CarPart body = look.parts.front();
        if (d.car.paint) body.material.color = *d.car.paint;
        AddWheelArches(shell, look.wheels, body);
    }

    const CarWheels& w = look.wheels;
    // Both arrays run front left, front right, rear left, rear right; the assignments to car below
    // rely on this order.
    const CarWheelSet wheels = AddFourWheels(root, w, d.physics);
    WheelCollider* const* colliders = wheels.colliders;
    Transform* const* visuals = wheels.visuals;

    GameObject& centre = AddCarChild(root, "CenterOfMass", look.centerOfMass);
    GameObject& catapult = AddCarChild(root, "CatapultPoint", look.catapultPoint);

    ParticleSystem& fire = AddEffect(root, "Fire", look.exhaust, d.fire);
    fire.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // out of the back
    fire.shape.shape = ParticleSystem::EmitShape::Cone;
    fire.shape.angle = 10.0f;
    fire.shape.radius = 0.05f;
    fire.renderer.additive = true;

    auto& car = root.AddComponent<EnemyCar>();
    // An unpainted car reports the design's main colour, so paint is set either way.
    car.paint = d.car.paint ? *d.car.paint : main;
    car.centerOfMass = &centre.transform();
    car.catapultPoint = &catapult.transform();
    car.front_Left_Wheel_Collider = colliders[0];
    car.front_Right_Wheel_Collider = colliders[1];
    car.rear_Left_Wheel_Collider = colliders[2];
    car.rear_Right_Wheel_Collider = colliders[3];
    car.front_Left_Wheel = visuals[0];
    car.front_Right_Wheel = visuals[1];
    car.rear_Left_Wheel = visuals[2];
    car.rear_Right_Wheel = visuals[3];
    car.firePS = &fire;
    car.motorForce = d.car.motorForce;
    car.offsetY = d.car.offsetY.value_or(look.offsetY);
}

} // namespace

std::string EnemyCarsAssetPath() { return AssetFolder::File("enemy_cars.json"); }

EnemyCarLibrary LoadEnemyCarLibrary(const std::string& path, const CarLibrary& looks) {
    EnemyCarLibrary lib;
    lib.looks = looks;
    // The opponents start from the player's physics and the file overrides only the four values
    // below; body friction and constraints stay as the player's.
    lib.physics = looks.physics;
    const int lookCount = static_cast<int>(looks.cars.size());
    std::vector<EnemyCarDesc> common, rare;
    content::Source file(path);
    const content::Entry root = file.Root();
    const content::Entry p = root.Child("physics");
    lib.physics.drag = p.Number("drag", lib.physics.drag, content::AtLeast(0.0));
    lib.physics.angularDrag = p.Number("angularDrag", lib.physics.angularDrag, content::AtLeast(0.0));
    lib.physics.forwardStiffness = p.Number("forwardStiffness", lib.physics.forwardStiffness, content::Positive());
    lib.physics.sidewaysStiffness = p.Number("sidewaysStiffness", lib.physics.sidewaysStiffness, content::Positive());
    if (file.ok()) {
        ReadGroup(root, "common", lookCount, common);
        ReadGroup(root, "rare", lookCount, rare);
    }
    // Without designs no plain car can be made, and k % lookCount below would divide by zero. The
    // library then has no cars and a commonCount of 0.
    if (lookCount == 0) return lib;
    // The enemy controller takes the first 27 as the common group: fill a short one, cut a long one
    // over into the rare group, and make sure the rare group has a car.
    if (static_cast<int>(common.size()) != kEnemyCommonCars)
        content::Report(path, "common", std::to_string(common.size()) + " opponent cars instead of " +
                                            std::to_string(kEnemyCommonCars) + "; the group is evened out");
    // Taking from the back and inserting at the front keeps file order: with 29 common cars the
    // 29th moves first, then the 28th lands ahead of it.
    while (static_cast<int>(common.size()) > kEnemyCommonCars) {
        rare.insert(rare.begin(), common.back());
        common.pop_back();
    }
    // Plain cars cycle through the designs by slot: with 25 cars read and 10 designs, slots 25 and
    // 26 get designs 5 and 6.
    for (int k = static_cast<int>(common.size()); k < kEnemyCommonCars; ++k) common.push_back(PlainOpponent(k % lookCount, looks));
    if (rare.empty()) {
        content::Report(path, "rare", "no opponent car; one plain car stands in");
        rare.push_back(PlainOpponent(lookCount - 1, looks));
    }
    // Common cars go in first, so indexes 0 to 26 are common and 27 onward are rare.
    lib.cars = std::move(common);
    lib.commonCount = kEnemyCommonCars;
    lib.cars.insert(lib.cars.end(), rare.begin(), rare.end());
    return lib;
}

Template MakeEnemyCarTemplate(const EnemyCarLibrary& library, size_t index) {
    const EnemyCarDesc& car = library.cars.at(index);
    // The builder keeps its own copy: templates outlive the library they were made from.
    auto data = std::make_shared<const BuildData>(BuildData{library.looks.start, library.physics, library.looks.effects.fire,
                                                            library.looks.cars.at(static_cast<size_t>(car.look)), car});
    // Copies of the builder share one BuildData, which is const so that building one car cannot
    // change the next.
    return Template{"EnemyCar" + std::to_string(index) + " " + car.name,
                    [data](GameObject& root) { BuildEnemyCar(root, *data); }, true};
}

// Templates keep the order of library.cars, so the first commonCount of them are the common group.
std::vector<Template> MakeEnemyCarTemplates(const EnemyCarLibrary& library) {
    std::vector<Template> out;
    for (size_t i = 0; i < library.cars.size(); ++i) out.push_back(MakeEnemyCarTemplate(library, i));
    return out;
}

} // namespace gf
