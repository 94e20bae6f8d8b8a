/*
 * Turns one content entry into a scene object with a rect transform, adds the optional parts the
 * entry asks for, then recurses into its children with the new object as their parent. The three
 * helpers each read one child entry into one component, falling back to a default where a key is
 * absent. The same name map goes down through the recursion, so after the outermost call it can be
 * used to look up nodes of the whole tree.
 */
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

namespace gf {

namespace {

using content::Entry;
using content::AtLeast;
using content::Between;
using content::Positive;

void AddImage(GameObject& obj, const Entry& j) {
    auto& image = obj.AddComponent<Image>();
    if (j.Has("sprite")) image.sprite = obj.scene().engine().System<Sprites>().Get(j.Text("sprite", ""));
    image.color = j.ColorAt("color", Colors::White);
    image.raycastTarget = j.Bool("raycast", true);
    image.preserveAspect = j.Bool("preserveAspect", false);
    image.type = j.Choice<Image::Type>(
        "type", {{"simple", Image::Type::Simple}, {"sliced", Image::Type::Sliced}, {"filled", Image::Type::Filled}},
        Image::Type::Simple);
    // The fill keys are read for filled images alone; on a simple or sliced image they have no
    // effect and the component keeps its own fill values.
    if (image.type == Image::Type::Filled) {
        image.fillMethod = j.Choice<Image::FillMethod>("fill",
                                                       {{"horizontal", Image::FillMethod::Horizontal},
                                                        {"vertical", Image::FillMethod::Vertical},
                                                        {"radial90", Image::FillMethod::Radial90}},
                                                       Image::FillMethod::Horizontal);
        image.fillOrigin = j.Int("fillOrigin", 0, Between(0, 3));
        image.fillClockwise = j.Bool("clockwise", true);
        image.SetFillAmount(j.Number("fillAmount", 1.0f, Between(0.0, 1.0)));
    }
}

void AddText(GameObject& obj, const Entry& j) {
    auto& text = obj.AddComponent<Text>(j.Text("text", std::string()));
    text.fontSize = j.Number("size", 48.0f, Positive());
    text.bold = j.Bool("bold", false);
    text.color = j.ColorAt("color", Colors::White);
    text.alignment = j.Choice<TextAlign>("align",
                                         {{"center", TextAlign::Center},
                                          {"left", TextAlign::Left},
                                          {"right", TextAlign::Right},
                                          {"top", TextAlign::Top},
                                          {"bottom", TextAlign::Bottom}},
                                         TextAlign::Center);
    text.wrap = j.Bool("wrap", false);
    text.autoSize = j.Bool("autoSize", false);
    text.outlineWidth = j.Number("outline", 0.0f, Between(0.0, 1.0));
    text.shadow = j.Bool("shadow", false);
}

void AddInput(GameObject& obj, const Entry& j) {
    auto& input = obj.AddComponent<InputField>();
    // The component's current value is passed as the default, so an entry without this key leaves
    // it as constructed. The size below works the same way.
    input.placeholder = j.Text("placeholder", input.placeholder);
    input.characterLimit = j.Int("limit", 0, AtLeast(0));
    input.fontSize = j.Number("size", input.fontSize, Positive());
    input.bold = j.Bool("bold", false);
}

} // namespace

GameObject& BuildOverlayNode(Scene& scene, const Entry& node, Transform* parent, OverlayNodes& nodes) {
    const std::string name = node.Text("name", "Node");
    GameObject& obj = scene.CreateObject(name, parent);
    auto& rect = obj.AddComponent<RectTransform>();
    // A stretched node takes its rectangle from the parent and the inset, so its "anchor",
    // "anchorMin", "anchorMax" and "size" keys are not read.
    if (node.Bool("stretch", false)) {
        rect.Stretch(node.Number("inset", 0.0f));
    } else {
        // Has to come before the two reads below: they use the anchors set here as their defaults,
        // so an entry may give just one of the pair.
        rect.SetAnchor(node.Vec2("anchor", {0.5f, 0.5f}));
        // A band along an edge: anchors apart on one axis, the size then adds to their span.
        rect.anchorMin = node.Vec2("anchorMin", rect.anchorMin, content::Between(0.0, 1.0));
        rect.anchorMax = node.Vec2("anchorMax", rect.anchorMax, content::Between(0.0, 1.0));
        rect.sizeDelta = node.Vec2("size", rect.sizeDelta, AtLeast(0.0));
    }
    rect.pivot = node.Vec2("pivot", rect.pivot);
    rect.safeArea = node.Bool("safe", false);
    rect.keepLabelsOut = node.Bool("keepLabelsOut", false);
    // Read after the branch above, so without "pos" the position that branch left stays, and with
    // it the given position wins even on a stretched node.
    rect.anchoredPosition = node.Vec2("pos", rect.anchoredPosition);
    if (node.Has("rotation")) rect.SetRotation(node.Number("rotation", 0.0f));
    if (node.Has("image")) AddImage(obj, node.Child("image"));
    if (node.Has("text")) AddText(obj, node.Child("text"));
    if (node.Has("input")) AddInput(obj, node.Child("input"));
    if (node.Bool("button", false)) obj.AddComponent<Button>();
    if (node.Bool("cover", false)) obj.AddComponent<CoverPanel>();
    // A later node with the same name replaces the earlier one in the map, and unnamed nodes share
    // the name "Node". Names that are looked up afterwards must therefore be unique in the tree.
    nodes[name] = &obj;
    for (const Entry& child : node.List("children")) BuildOverlayNode(scene, child, &obj.transform(), nodes);
    // Switched off last, once the parts and children are in place.
    if (!node.Bool("active", true)) obj.SetActive(false);
    return obj;
}

} // namespace gf
