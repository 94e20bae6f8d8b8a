#include "content/overlay_builder.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

glm::vec2 Vec2(const json& j, const char* key, glm::vec2 fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 2) throw std::runtime_error(std::string("'") + key + "' is not [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}

Color ReadColor(const json& j, Color fallback) {
    Color c = fallback;
    if (j.contains("color")) {
        const std::string hex = j.at("color").get<std::string>();
        if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("colour '" + hex + "' is not #rrggbb");
        c = Rgb(static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16)));
    }
    c.a = j.value("alpha", c.a);
    return c;
}

TextAlign ReadAlign(const std::string& name) {
    if (name == "center") return TextAlign::Center;
    if (name == "left") return TextAlign::Left;
    if (name == "right") return TextAlign::Right;
    if (name == "top") return TextAlign::Top;
    if (name == "bottom") return TextAlign::Bottom;
    throw std::runtime_error("unknown alignment '" + name + "'");
}

void AddImage(GameObject& obj, const json& j) {
    auto& image = obj.AddComponent<Image>();
    if (j.contains("sprite")) image.sprite = obj.scene().engine().System<Sprites>().Get(j.at("sprite").get<std::string>());
    image.color = ReadColor(j, Colors::White);
    image.raycastTarget = j.value("raycast", true);
    image.preserveAspect = j.value("preserveAspect", false);
    const std::string type = j.value("type", "simple");
    if (type == "sliced") image.type = Image::Type::Sliced;
    else if (type == "filled") image.type = Image::Type::Filled;
    else if (type != "simple") throw std::runtime_error("unknown image type '" + type + "'");
    if (image.type == Image::Type::Filled) {
        const std::string fill = j.value("fill", "horizontal");
        if (fill == "horizontal") image.fillMethod = Image::FillMethod::Horizontal;
        else if (fill == "vertical") image.fillMethod = Image::FillMethod::Vertical;
        else throw std::runtime_error("unknown fill '" + fill + "'");
        image.fillOrigin = 0;
        image.SetFillAmount(j.value("fillAmount", 1.0f));
    }
}

void AddText(GameObject& obj, const json& j) {
    auto& text = obj.AddComponent<Text>(j.value("text", std::string()));
    text.fontSize = j.value("size", 48.0f);
    text.bold = j.value("bold", false);
    text.color = ReadColor(j, Colors::White);
    text.alignment = ReadAlign(j.value("align", "center"));
    text.wrap = j.value("wrap", false);
    text.autoSize = j.value("autoSize", false);
    text.outlineWidth = j.value("outline", 0.0f);
    text.shadow = j.value("shadow", false);
}

void AddInput(GameObject& obj, const json& j) {
    auto& input = obj.AddComponent<InputField>();
    input.placeholder = j.value("placeholder", input.placeholder);
    input.characterLimit = j.value("limit", 0);
    input.fontSize = j.value("size", input.fontSize);
    input.bold = j.value("bold", false);
}

} // namespace

GameObject& BuildOverlayNode(Scene& scene, const json& node, Transform* parent, OverlayNodes& nodes) {
    const std::string name = node.value("name", "Node");
    try {
        GameObject& obj = scene.CreateObject(name, parent);
        auto& rect = obj.AddComponent<RectTransform>();
        if (node.value("stretch", false)) {
            rect.Stretch(node.value("inset", 0.0f));
        } else {
            rect.SetAnchor(Vec2(node, "anchor", {0.5f, 0.5f}));
            // A band along an edge: anchors apart on one axis, the size then adds to their span.
            rect.anchorMin = Vec2(node, "anchorMin", rect.anchorMin);
            rect.anchorMax = Vec2(node, "anchorMax", rect.anchorMax);
            rect.sizeDelta = Vec2(node, "size", rect.sizeDelta);
        }
        rect.pivot = Vec2(node, "pivot", rect.pivot);
        rect.safeArea = node.value("safe", false);
        rect.anchoredPosition = Vec2(node, "pos", rect.anchoredPosition);
        if (node.contains("image")) AddImage(obj, node.at("image"));
        if (node.contains("text")) AddText(obj, node.at("text"));
        if (node.contains("input")) AddInput(obj, node.at("input"));
        if (node.value("button", false)) obj.AddComponent<Button>();
        if (node.value("cover", false)) obj.AddComponent<CoverPanel>();
        nodes[name] = &obj;
        if (node.contains("children"))
            for (const json& child : node.at("children")) BuildOverlayNode(scene, child, &obj.transform(), nodes);
        if (!node.value("active", true)) obj.SetActive(false);
        return obj;
    } catch (const json::exception& e) {
        throw std::runtime_error("overlay node '" + name + "': " + e.what());
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error("overlay node '" + name + "': " + e.what());
    }
}

} // namespace gf
