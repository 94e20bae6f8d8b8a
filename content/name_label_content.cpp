/*
 * Reads the look of the floating name labels from a settings file and builds label objects from
 * it. LoadNameLabelSettings starts from the struct's defaults and overwrites them key by key;
 * BuildNameLabel copies the result into a text, a flag child and a screen-size component, so later
 * changes to the settings do not reach labels already built.
 */
#include "content/name_label_content.h"

#include "content/content_reader.h"
#include "opponents/follow_name.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/screen_labels.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/asset_folder.h"
#include "platform/ui/text.h"

namespace gf {

NameLabelSettings LoadNameLabelSettings(const std::string& path) {
    NameLabelSettings r;
    content::Source file(path);
    const content::Entry doc = file.Root();
    // Each value is passed as its own fallback, which leaves the default in NameLabelSettings as
    // the one place to change it.
    r.fontSize = doc.Number("fontSize", r.fontSize, content::Positive());
    r.bold = doc.Bool("bold", r.bold);
    r.textColor = doc.ColorAt("textColor", r.textColor);
    r.outlineWidth = doc.Number("outlineWidth", r.outlineWidth, content::Between(0.0, 1.0));
    r.outlineColor = doc.ColorAt("outlineColor", r.outlineColor);
    r.flagWidth = doc.Number("flagWidth", r.flagWidth, content::Positive());
    r.flagOffset = doc.Vec2("flagOffset", r.flagOffset);
    r.alwaysOnTop = doc.Bool("alwaysOnTop", r.alwaysOnTop);
    const content::Entry screen = doc.Child("screen");
    r.minEm = screen.Number("minEm", r.minEm, content::Positive());
    r.maxEm = screen.Number("maxEm", r.maxEm, content::Positive());
    r.maxWidth = screen.Number("maxWidth", r.maxWidth, content::Between(0.05, 1.0));
    // The two limits are read separately and can cross even if only one is given: a maxEm of 20
    // beside the default minEm of 26 ends as 26 for both.
    if (r.maxEm < r.minEm) {
        screen.Fault("maxEm", "is below minEm", "using minEm for both");
        r.maxEm = r.minEm;
    }
    return r;
}

std::string NameLabelAssetPath() { return AssetFolder::File("name_label.json"); }

FollowName& BuildNameLabel(Engine& engine, const std::string& objectName, const NameLabelSettings& settings,
                           Transform* parent) {
    GameObject& label = engine.scene().CreateObject(objectName, parent);
    // Switched off before any component is added, so the label is not shown half set up.
    label.SetActive(false);
    auto& text = label.AddComponent<Text>();
    text.fontSize = settings.fontSize;
    text.bold = settings.bold;
    text.color = settings.textColor;
    text.outlineWidth = settings.outlineWidth;
    text.outlineColor = settings.outlineColor;
    text.alwaysOnTop = settings.alwaysOnTop;

    // As a child of the label, the flag moves with the text, and flagOffset counts from the
    // label's origin.
    GameObject& flagObject = engine.scene().CreateObject("Flag", &label.transform());
    flagObject.transform().SetLocalPosition({settings.flagOffset.x, settings.flagOffset.y, 0.0f});
    auto& flag = flagObject.AddComponent<SpriteRenderer>();
    // The zero height is a placeholder, since the height follows from the flag picture's aspect.
    flag.size = {settings.flagWidth, 0.0f};
    flag.faceCamera = true;
    flag.alwaysOnTop = settings.alwaysOnTop;

    auto& onScreen = label.AddComponent<ScreenLabel>();
    onScreen.minEm = settings.minEm;
    onScreen.maxEm = settings.maxEm;
    onScreen.maxWidth = settings.maxWidth;
    return label.AddComponent<FollowName>();
}

} // namespace gf
