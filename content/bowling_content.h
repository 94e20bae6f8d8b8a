#pragma once
// The targets of the bowling levels and of the bonus levels, read from assets/levels/bowling.json
// and assets/levels/bonus.json: the pins with their checker, and the spin wheel with its sectors.
// The rest of each level (barrier, target marker, decor) is the level builder's; these add the target.
#include "flight/spin_rotator.h"
#include "platform/render/color.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace gf {

class GameObject;
struct Template;

// How every pin is made: a solid cylinder standing on its base, weighted low, drawn as a pin.
struct PinKitDesc {
    float height = 1.6f;
    float radius = 0.28f;
    float mass = 3.0f;
    float centerOfMassHeight = 0.55f;  // above the base
    float friction = 0.5f;
    float bounciness = 0.1f;
    Color body = Rgb(0xf4f1ea);
    Color stripe = Rgb(0xd7263d);
};

// One level's pins: spots on the lane in x (across) and z (away from the barrier), from origin.
struct PinSetDesc {
    std::string level;  // the level's name, to match the level builder's entry
    glm::vec3 origin{0.0f, 0.0f, 120.0f};
    std::vector<glm::vec2> spots;
};

struct SectorDesc {
    int reward = 0;  // coins when 1 or more, a reward chest when 0 or less
    Color color = Colors::White;
};

// A bonus wheel: it hangs in the x/y plane facing the track and turns about its axle along z.
struct WheelDesc {
    std::string level;
    glm::vec3 position{0.0f, 4.5f, 128.0f};  // the hub
    float radius = 4.5f;
    float hubRadius = 0.6f;
    float depth = 0.6f;        // the sectors' thickness, standing out in front of the back plate
    float startAngle = 90.0f;  // degrees of the first sector's middle, counter-clockwise from +x
    float mass = 60.0f;
    glm::ivec2 pieces{2, 2};   // a broken sector shows this many pieces
    Color back = Rgb(0x2b2d42);
    std::vector<SectorDesc> sectors;
    std::vector<SpinRotator::RotationElement> pattern;
};

struct BowlingContent {
    PinKitDesc pin;
    std::vector<PinSetDesc> levels;
};

struct BonusContent {
    std::vector<WheelDesc> wheels;
};

std::string BowlingAssetPath();  // assets/levels/bowling.json
std::string BonusAssetPath();    // assets/levels/bonus.json

// Never throw: a missing or damaged file is logged and gives no levels; a damaged level is logged
// and left out.
BowlingContent LoadBowlingContent(const std::string& path);
BonusContent LoadBonusContent(const std::string& path);

// What makes a set of pins or a wheel unplayable, one line each; empty when sound.
std::vector<std::string> CheckPins(const PinKitDesc& kit, const PinSetDesc& set);
std::vector<std::string> CheckWheel(const WheelDesc& wheel);

// Builds "Pins" under root: the checker and every pin, each pin listed in the checker.
GameObject& BuildPins(GameObject& root, const PinKitDesc& kit, const PinSetDesc& set);
// Builds "SpinWheel" under root: the rotator on its joint, the wheel body as its first child with
// the sectors, and the back plate the man lands on.
GameObject& BuildSpinWheel(GameObject& root, const WheelDesc& wheel);

// Gives each level template its target, matched by the template's name ("Bowling #3", "Bonus #2"):
// instantiating it then builds the level as before and the pins or the wheel in it. A template with
// no entry of its name is left as it is, with a log line. The content lives as long as the templates.
void AddBowlingPins(std::vector<Template>& bowlingLevels, std::shared_ptr<const BowlingContent> content);
void AddBonusWheels(std::vector<Template>& bonusLevels, std::shared_ptr<const BonusContent> content);

} // namespace gf
