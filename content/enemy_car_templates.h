#pragma once
// The opponents' cars, built from assets/enemy_cars.json: each one takes the body and wheels of one of
// the player's car designs (assets/cars.json), its own paint, mass, motor force and label height, and
// carries an EnemyCar on a dynamic rigid body. The first 27 form the common group, the rest the rare one.
#include "content/car_templates.h"

#include <optional>
#include <string>
#include <vector>

namespace gf {

struct EnemyCarDesc {
    std::string name;
    int look = 0;                 // the player's car number whose body and wheels it borrows
    std::optional<Color> paint;   // replaces the colour of the body's main panels
    float mass = 1300.0f;
    float motorForce = 700.0f;
    std::optional<float> offsetY;  // the label's height above the car; the design's own by default
};

struct EnemyCarLibrary {
    CarLibrary looks;          // the player's designs and shared car physics
    CarPhysics physics;        // the opponents' own physics
    std::vector<EnemyCarDesc> cars;  // common group first
    int commonCount = 0;
};

inline constexpr int kEnemyCommonCars = 27;

std::string EnemyCarsAssetPath();
// Reads the opponents' car file against the player's designs. A bad entry is left out with a log
// line; a missing or damaged file, or a group that comes out short, falls back to plain opponents
// on the player's designs so that both groups always have cars.
EnemyCarLibrary LoadEnemyCarLibrary(const std::string& path, const CarLibrary& looks);

// One template per opponent car, stored active and dynamic, tagged "Car", at the library's start.
Template MakeEnemyCarTemplate(const EnemyCarLibrary& library, size_t index);
std::vector<Template> MakeEnemyCarTemplates(const EnemyCarLibrary& library);

} // namespace gf
