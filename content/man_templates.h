#pragma once
// The thrown men's templates, built from the rag-doll table in assets/men.json.
#include "platform/core/scene.h"
#include "platform/render/color.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gf {

class RagdollMan;

struct ManJointSpec {
    enum class Type { None, Character, Hinge };
    Type type = Type::None;
    glm::vec3 at{0.0f};         // root space
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwist = 0.0f, highTwist = 0.0f;  // character
    float swing1 = 0.0f, swing2 = 0.0f;       // character
    float min = 0.0f, max = 0.0f;             // hinge
};

struct ManBodySpec {
    enum class Shape { Box, Capsule, Sphere };
    std::string name;
    int parent = -1;
    glm::vec3 position{0.0f};   // root space
    Shape shape = Shape::Box;
    glm::vec3 boxSize{0.0f};    // box
    float radius = 0.0f;        // capsule, sphere
    float length = 0.0f;        // capsule, end to end
    int direction = 1;          // capsule: 0 = x, 1 = y, 2 = z
    float mass = 1.0f;
    std::string colour;         // a colour role of the looks
    ManJointSpec joint;
};

struct ManLook {
    std::string name;
    float width = 1.0f, height = 1.0f;  // proportions: x and z sizes, y sizes and positions
    std::vector<std::pair<std::string, Color>> colours;
    Color ColourOf(const std::string& role) const;
};

struct SplashSpec {
    Color colour = Colors::White;
    int count = 30;
    float minSpeed = 3.0f, maxSpeed = 6.0f;
    float minSize = 0.15f, maxSize = 0.35f;
    float minLifetime = 0.5f, maxLifetime = 0.9f;
    float gravity = 1.0f;
};

struct MenData {
    float linearDrag = 0.05f;
    float angularDrag = 0.6f;
    float friction = 0.6f;
    std::vector<ManBodySpec> bodies;  // the eleven bodies in their fixed order
    std::vector<ManLook> looks;
    SplashSpec splash;
};

// The body names in their fixed order; a man's body objects carry them.
extern const std::array<const char*, 11> kManBodyNames;

// Reads and checks the table; on any fault logs why and returns nothing.
std::optional<MenData> ParseMenData(const std::string& jsonText, const std::string& source = "men.json");
std::optional<MenData> LoadMenData(const std::string& path);
std::string DefaultMenDataPath();

// Adds the man's controller to his root; the builder then hands it the bodies.
using ManAttach = std::function<RagdollMan&(GameObject& root)>;

// One man of the given look, stored inactive: eleven jointed bodies tagged "Man" under the root.
Template MakeManTemplate(const MenData& data, size_t look, ManAttach attach);
// One template per look, each with the controller `attach` adds (an opponent's man, say).
std::vector<Template> MakeManTemplates(const MenData& data, const ManAttach& attach);
// One template per look, each carrying a ManController with its splash.
std::vector<Template> MakePlayerManTemplates(const MenData& data);
// The player's men from assets/men.json; empty (with a log line) when the file is bad.
std::vector<Template> LoadPlayerManTemplates();

} // namespace gf
