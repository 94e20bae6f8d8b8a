#pragma once
// The player's 35 cars, built from assets/cars.json: body parts, a rigid body with a box collider,
// four wheel colliders with their visible wheels, the centre-of-mass marker, the catapult point, the
// smoke, wheel-trail, fire and wind effects, and the CarController with motorForce and offsetY.
#include "platform/core/scene.h"
#include "platform/render/color.h"
#include "platform/render/mesh_renderer.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace gf {

class ParticleSystem;
class WheelCollider;

struct CarPart {
    MeshShape shape = MeshShape::Box;
    glm::vec3 position{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 eulerAngles{0.0f};
    Material material;
};

struct CarWheels {
    float radius = 0.38f;
    float width = 0.28f;
    float track = 1.8f;     // distance between the left and right wheel centres
    float front = 1.25f;    // z of the front axle
    float rear = -1.25f;    // z of the rear axle
    float mount = 0.5f;     // height of the suspension mount
    float suspension = 0.3f;
    Color tyre = Rgb(0x1C1C20);
    Color rim = Rgb(0x9AA0A8);
};

struct CarDesc {
    int number = 0;
    std::string name;
    std::string tier;
    float mass = 1300.0f;
    float motorForce = 700.0f;
    float offsetY = 2.5f;
    glm::vec3 colliderCenter{0.0f, 1.0f, 0.0f};
    glm::vec3 colliderSize{1.7f, 1.0f, 3.8f};
    glm::vec3 centerOfMass{0.0f, 0.35f, 0.1f};
    glm::vec3 catapultPoint{0.0f, 1.9f, -0.3f};
    glm::vec3 exhaust{0.5f, 0.5f, -1.9f};
    CarWheels wheels;
    std::vector<CarPart> parts;
};

struct CarPhysics {
    float drag = 0.05f;
    float angularDrag = 0.5f;
    float bodyFriction = 0.2f;
    float suspensionSpring = 35000.0f;
    float suspensionDamper = 4500.0f;
    float forwardStiffness = 1.0f;
    float sidewaysStiffness = 1.5f;
    // Rigidbody constraint flags: a car only ever drives straight down its lane.
    uint32_t constraints = 0;
};

struct CarEffect {
    Color color = Colors::White;
    Color color2 = Colors::White;
    float rate = 20.0f;               // particles per second
    float rateOverDistance = 0.0f;    // particles per unit driven
    glm::vec2 lifetime{0.5f, 1.0f};
    glm::vec2 speed{1.0f, 2.0f};
    glm::vec2 size{0.3f, 0.6f};
    float endSize = 1.0f;
    glm::vec3 box{1.0f};
    float ahead = 0.0f;               // wind: how far in front of the car the streaks start
};

struct CarEffects {
    CarEffect smoke, wheelTrail, fire, wind;
    CarEffect boost, puff;  // a green shift's trail, a yellow shift's puff of smoke
};

struct CarLibrary {
    glm::vec3 start{0.0f};  // where every car is created; the player's lane moves it in x
    std::vector<std::string> tiers;
    CarPhysics physics;
    CarEffects effects;
    std::vector<CarDesc> cars;  // index = car number
};

inline constexpr int kPlayerCarCount = 35;
inline constexpr int kCarsPerTier = 9;

// Pieces of a car, shared by the player's and the opponents' cars: an empty child at a local
// position, one mesh part, a visible wheel (tyre and rim).
GameObject& AddCarChild(GameObject& parent, const std::string& name, glm::vec3 position);
void AddCarMesh(GameObject& parent, const std::string& name, const CarPart& part);
// The wheel arches in the sides of the main body part (the first), and its shadow on the ground.
void AddWheelArches(GameObject& shell, const CarWheels& w, const CarPart& body);
Transform& AddVisibleWheel(GameObject& root, const std::string& name, glm::vec3 position, const CarWheels& w);
// A wheel collider with the cars' suspension and grip, and a looping effect in world space.
WheelCollider& AddWheelCollider(GameObject& root, const std::string& name, glm::vec3 position, const CarWheels& w,
                                const CarPhysics& physics);
ParticleSystem& AddEffect(GameObject& root, const std::string& name, glm::vec3 position, const CarEffect& e);
// The four wheels, front left, front right, rear left, rear right: colliders and visible wheels.
struct CarWheelSet {
    WheelCollider* colliders[4] = {};
    Transform* visuals[4] = {};
};
CarWheelSet AddFourWheels(GameObject& root, const CarWheels& w, const CarPhysics& physics);

std::string CarsAssetPath();
// Reads the car file. Cars that cannot be read keep their number with a plain look and one log line
// each, so car numbers never shift; a missing or damaged file gives 35 plain cars.
CarLibrary LoadCarLibrary(const std::string& path);
// The tier name of a car number: "RARE" 0–8, "EPIC" 9–17, "LEGENDARY" 18–26, "UNIQUE" 27–34.
const char* CarTierName(int number);

// One template per car, stored active, rooted at the library's start position, tagged "Car".
Template MakeCarTemplate(const CarLibrary& library, int number);
std::vector<Template> MakeCarTemplates(const CarLibrary& library);

} // namespace gf
