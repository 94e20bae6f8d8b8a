#pragma once
// The floating name label of a car or a man: a world text for the nickname with the flag above it,
// both turned to the camera. Its look comes from assets/name_label.json.
#include "platform/render/color.h"

#include <glm/vec2.hpp>
#include <string>

namespace gf {

class Engine;
class FollowName;
class Transform;

struct NameLabelSettings {
    float fontSize = 45.0f;  // 100 = one world unit
    bool bold = true;
    Color textColor = Colors::White;
    float outlineWidth = 0.12f;
    Color outlineColor = Rgb(0x222233);
    float flagWidth = 0.6f;                 // world units; the height follows the flag's aspect
    glm::vec2 flagOffset{0.0f, 0.55f};      // from the text's centre, world units
    bool alwaysOnTop = true;                // readable through the scenery
    // On screen: one em between these sizes (reference pixels of a 1080 x 1920 screen), at most this
    // share of the screen's width.
    float minEm = 26.0f;
    float maxEm = 48.0f;
    float maxWidth = 0.45f;
};

// A missing or damaged file logs one line and yields the defaults; missing keys keep their defaults.
NameLabelSettings LoadNameLabelSettings(const std::string& path);
std::string NameLabelAssetPath();

// The label object `objectName` with its "Flag" child; hidden until shown, following nothing.
FollowName& BuildNameLabel(Engine& engine, const std::string& objectName, const NameLabelSettings& settings,
                           Transform* parent = nullptr);

} // namespace gf
