#include "content/name_label_content.h"

#include "opponents/follow_name.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

Color ReadColor(const json& j, const char* key, Color fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_string()) throw std::runtime_error(std::string("'") + key + "' is not \"#RRGGBB\"");
    const std::string s = v.get<std::string>();
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw std::runtime_error(std::string("'") + key + "' is not \"#RRGGBB\"");
    return Rgb(static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
}

float ReadPositive(const json& j, const char* key, float fallback) {
    const float v = j.value(key, fallback);
    if (!(v > 0.0f)) throw std::runtime_error(std::string("'") + key + "' must be positive");
    return v;
}

} // namespace

NameLabelSettings LoadNameLabelSettings(const std::string& path) {
    NameLabelSettings s;
    std::ifstream in(path);
    if (!in) {
        Log::Warn("name label: cannot open " + path + "; using the default look");
        return s;
    }
    const json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warn("name label: " + path + " is not a JSON object; using the default look");
        return s;
    }
    try {
        NameLabelSettings r;
        r.fontSize = ReadPositive(doc, "fontSize", r.fontSize);
        r.bold = doc.value("bold", r.bold);
        r.textColor = ReadColor(doc, "textColor", r.textColor);
        r.outlineWidth = doc.value("outlineWidth", r.outlineWidth);
        r.outlineColor = ReadColor(doc, "outlineColor", r.outlineColor);
        r.flagWidth = ReadPositive(doc, "flagWidth", r.flagWidth);
        if (doc.contains("flagOffset")) {
            const json& o = doc.at("flagOffset");
            if (!o.is_array() || o.size() != 2 || !o[0].is_number() || !o[1].is_number())
                throw std::runtime_error("'flagOffset' is not [x, y]");
            r.flagOffset = {o[0].get<float>(), o[1].get<float>()};
        }
        r.alwaysOnTop = doc.value("alwaysOnTop", r.alwaysOnTop);
        return r;
    } catch (const std::exception& e) {
        Log::Warn("name label: " + path + ": " + e.what() + "; using the default look");
        return s;
    }
}

std::string NameLabelAssetPath() { return std::string(GF_ASSET_DIR) + "/name_label.json"; }

FollowName& BuildNameLabel(Engine& engine, const std::string& objectName, const NameLabelSettings& settings,
                           Transform* parent) {
    GameObject& label = engine.scene().CreateObject(objectName, parent);
    label.SetActive(false);
    auto& text = label.AddComponent<Text>();
    text.fontSize = settings.fontSize;
    text.bold = settings.bold;
    text.color = settings.textColor;
    text.outlineWidth = settings.outlineWidth;
    text.outlineColor = settings.outlineColor;
    text.alwaysOnTop = settings.alwaysOnTop;

    GameObject& flagObject = engine.scene().CreateObject("Flag", &label.transform());
    flagObject.transform().SetLocalPosition({settings.flagOffset.x, settings.flagOffset.y, 0.0f});
    auto& flag = flagObject.AddComponent<SpriteRenderer>();
    flag.size = {settings.flagWidth, 0.0f};
    flag.faceCamera = true;
    flag.alwaysOnTop = settings.alwaysOnTop;

    return label.AddComponent<FollowName>();
}

} // namespace gf
