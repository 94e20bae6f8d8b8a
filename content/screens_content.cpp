#include "content/screens_content.h"

#include "content/overlay_builder.h"
#include "driving/anglemeter.h"
#include "game/bonus_bar.h"
#include "game/game_manager.h"
#include "game/map_panel.h"
#include "game/map_progress.h"
#include "game/practice_range.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/storage/asset_folder.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "rewards/end_exp_chest.h"
#include "rewards/end_money.h"

#include <functional>

namespace gf {

namespace {

using content::Entry;

// Looks up the nodes and parts the screens need; each missing one is one log line and leaves its
// field empty, so the rest of the screens still work.
class Binder {
public:
    Binder(const OverlayNodes& nodes, const std::string& file) : nodes_(nodes), file_(file) {}

    GameObject* Node(const char* name) {
        auto it = nodes_.find(name);
        if (it != nodes_.end()) return it->second;
        content::Report(file_, "root", "has no node \"" + std::string(name) + "\"; the screens go without it");
        return nullptr;
    }
    template <class T>
    T* Part(const char* name) {
        GameObject* node = Node(name);
        if (!node) return nullptr;
        T* part = node->GetComponent<T>();
        if (!part) content::Report(file_, "root", "node \"" + std::string(name) + "\" lacks the part the screens use; it goes without");
        return part;
    }
    void OnClick(const char* name, std::function<void()> handler) {
        if (auto* button = Part<Button>(name)) button->onClick.AddListener(std::move(handler));
    }

private:
    const OverlayNodes& nodes_;
    const std::string& file_;
};

void AddChestAnimation(GameObject& bar, const Entry& j) {
    auto& animator = bar.AddComponent<Animator>();
    AnimClip clip;
    clip.name = j.Text("clip", "start");
    clip.length = j.Number("length", 0.6f, content::Positive());
    AnimTrack track;
    track.path = j.Text("target", "");
    track.property = AnimProperty::LocalScale;
    // Keys of [time, scale].
    for (const glm::vec2 key : j.Vec2s("scale")) track.keys.push_back({key.x, {key.y, key.y, 1.0f, 0.0f}, Ease::OutQuad});
    clip.tracks.push_back(track);
    animator.clips.push_back(clip);
}

void Bind(UI& ui, Binder& b) {
    ui.mainMenu = b.Node("MainMenu");
    ui.winPanel = b.Node("WinPanel");
    ui.losePanel = b.Node("LosePanel");
    ui.continueButton = b.Node("ContinueButton");
    ui.trainingPanel1 = b.Node("TrainingPanel1");
    ui.trainingPanel2 = b.Node("TrainingPanel2");
    ui.continueFromBonusButton = b.Node("ContinueFromBonusButton");
    ui.enemyNameWon = b.Part<Text>("EnemyWon");
    ui.levelTMP = b.Part<Text>("LevelLabel");
    ui.coinTMP = b.Part<Text>("CoinLabel");
    ui.rewardSpinTMP = b.Part<Text>("RewardSpinLabel");
    ui.enemyImageCountry = b.Part<Image>("EnemyFlag");
    ui.inputField = b.Part<InputField>("NameInput");
    ui.messageTMP = b.Part<Text>("MessageLabel");
    ui.soundOffMark = b.Node("SoundOff");
    ui.musicOffMark = b.Node("MusicOff");

    if (GameObject* end = b.Node("EndMoney")) {
        auto& money = end->AddComponent<EndMoney>();
        money.coinTMP = b.Part<Text>("EndMoneyLabel");
        ui.endMoney = &money;
    }
    if (GameObject* end = b.Node("EndExpChest")) {
        auto& chestBar = end->AddComponent<EndExpChest>();
        chestBar.frontImage = b.Part<Image>("ChestFill");
        ui.endExpChest = &chestBar;
    }

    UI* screens = &ui;
    b.OnClick("PlayButton", [screens] { screens->OnClickPlay(); });
    b.OnClick("ContinueButton", [screens] { screens->OnClickContinue(); });
    b.OnClick("RetryButton", [screens] { screens->OnClickRetry(); });
    b.OnClick("ContinueFromBonusButton", [screens] { screens->OnClickContinueFromBonus(); });
    b.OnClick("Training1Button", [screens] { screens->OnClickFirstTraining(); });
    b.OnClick("Training2Button", [screens] { screens->OnClickSecondTraining(); });
    b.OnClick("SoundToggle", [screens] { screens->OnClickSound(); });
    b.OnClick("MusicToggle", [screens] { screens->OnClickMusic(); });
    if (ui.inputField) ui.inputField->onEndEdit.AddListener([screens](const std::string&) { screens->InputFieldEnded(); });
}

// The sport map, its buttons and the practice buttons.
MapPanel* BindMapPanel(Binder& b, const Entry& look, ZoneManager* zone, PracticeRange* practice) {
    GameObject* panel = b.Node("MapPanel");
    if (!panel) return nullptr;
    auto& map = panel->AddComponent<MapPanel>();
    map.zoneManager = zone;
    map.practiceRange = practice;
    map.unlockColors = {look.ColorAt("unlockedColor", Colors::White), look.ColorAt("unlockedLockColor", Colors::Clear)};
    for (int i = 1; i < MapPanel::kSports; ++i) {
        map.buttonImage[static_cast<size_t>(i - 1)] = b.Part<Image>(("Sport" + std::to_string(i)).c_str());
        map.lockImage[static_cast<size_t>(i - 1)] = b.Part<Image>(("SportLock" + std::to_string(i)).c_str());
    }
    map.selectedRect = b.Part<RectTransform>("MapMarker");
    map.bonusActiveWarning = b.Node("BonusWarning");
    if (GameObject* view = b.Node("MapView")) {
        auto& scroll = view->AddComponent<ScrollRect>();
        scroll.content = b.Part<RectTransform>("MapContent");
        map.scroll = &scroll;
    }
    MapPanel* m = &map;
    for (int i = 0; i < MapPanel::kSports; ++i) {
        b.OnClick(("Sport" + std::to_string(i)).c_str(), [m, i] { m->OnClickSportButton(i); });
        const std::string practiceButton = "PracticeButton" + std::to_string(i);
        map.practiceButtons[static_cast<size_t>(i)] = b.Node(practiceButton.c_str());
        b.OnClick(practiceButton.c_str(), [m, i] { m->OnClickPracticeButton(i); });
    }
    b.OnClick("MapButton", [m] { m->OnClickMapButton(); });
    b.OnClick("MapBackButton", [m] { m->OnClickBackButton(); });
    return m;
}

void BindPracticeRange(Binder& b, PracticeRange& range, MapPanel* map) {
    if (GameObject* gauge = b.Node("Anglemeter")) {
        auto& meter = gauge->AddComponent<Anglemeter>();
        meter.angleTMP = b.Part<Text>("AngleLabel");
        meter.frontLine = b.Part<Image>("AngleLine");
        meter.frontLimitLine = b.Part<Image>("AngleLimitLine");
        meter.arrowRotate = b.Part<RectTransform>("AngleArrow");
        range.anglemeter = &meter;
    }
    range.mapPanel = map;
    range.panel = b.Node("PracticePanel");
    range.titleTMP = b.Part<Text>("PracticeTitle");
    range.scoreTMP = b.Part<Text>("PracticeScore");
    range.makeWay = {b.Node("TopBar")};
    PracticeRange* r = &range;
    b.OnClick("PracticeBackButton", [r] { r->OnClickBackButton(); });
}

// The sport progress bar after a win and the bonus bar under the level label.
void BindProgressBars(UI& ui, Binder& b, const Entry& look, ZoneManager* zone) {
    MapProgress* progress = nullptr;
    if (GameObject* node = b.Node("MapProgress")) {
        progress = &node->AddComponent<MapProgress>();
        progress->frontImage = b.Part<Image>("MapProgressFill");
        progress->leftRightImages = {b.Part<Image>("MapProgressLeft"), b.Part<Image>("MapProgressRight")};
        Sprites& sprites = ui.engine().System<Sprites>();
        for (const std::string& icon : look.Texts("sportIcons")) progress->maps.push_back(sprites.Get(icon));
        if (progress->maps.size() < static_cast<size_t>(kGameModeCount))
            look.Fault("sportIcons", "names fewer than five sports", "the bar's ends keep their pictures");
        ui.mapProgress = progress;
    }
    BonusBar* bonus = nullptr;
    if (GameObject* node = b.Node("BonusBar")) {
        bonus = &node->AddComponent<BonusBar>();
        for (int i = 0; i < 4; ++i)
            if (Image* slot = b.Part<Image>(("BonusLit" + std::to_string(i)).c_str())) {
                slot->SetEnabled(i == 0);  // one lit slot: the counter starts at one
                bonus->slotImages.emplace_back(slot);
            }
    }
    if (zone) {
        zone->mapProgress = progress;
        zone->bonusBar = bonus;
    }
}

void BindMap(UI& ui, Binder& b, const Entry& look) {
    ZoneManager* zone = ui.GetComponent<ZoneManager>();
    PracticeRange* practice = ui.GetComponent<PracticeRange>();
    BindProgressBars(ui, b, look, zone);
    MapPanel* map = BindMapPanel(b, look, zone, practice);
    if (practice) BindPracticeRange(b, *practice, map);
}

AnimProperty ReadProperty(const Entry& track) {
    return track.Choice<AnimProperty>("property",
                                      {{"scale", AnimProperty::LocalScale},
                                       {"anchoredPosition", AnimProperty::AnchoredPosition},
                                       {"active", AnimProperty::Active},
                                       {"alpha", AnimProperty::Alpha}},
                                      AnimProperty::LocalScale);
}

// A key's value: a scale of one number is the same on x and y; z stays 1.
glm::vec4 KeyValue(AnimProperty property, const std::vector<float>& v) {
    glm::vec4 out(0.0f);
    for (size_t i = 0; i < v.size() && i < 4; ++i) out[static_cast<int>(i)] = v[i];
    if (property == AnimProperty::LocalScale) {
        if (v.size() == 1) out.y = out.x;
        out.z = 1.0f;
    }
    return out;
}

// Small clips from the "animations" list: each names its node, and tracks of its children.
void AddAnimations(Binder& b, const Entry& doc) {
    for (const Entry& a : doc.List("animations")) {
        GameObject* obj = b.Node(a.Text("node", "").c_str());
        if (!obj) continue;
        auto* animator = obj->GetComponent<Animator>();
        if (!animator) animator = &obj->AddComponent<Animator>();
        AnimClip clip;
        clip.name = a.Text("clip", "clip");
        clip.length = a.Number("length", 1.0f, content::Positive());
        clip.loop = a.Bool("loop", false);
        for (const Entry& t : a.List("tracks")) {
            AnimTrack track;
            track.path = t.Text("target", "");
            track.property = ReadProperty(t);
            for (const Entry& key : t.List("keys"))
                track.keys.push_back({key.Number("time", 0.0f, content::AtLeast(0.0)), KeyValue(track.property, key.Numbers("value")),
                                      key.Choice<Ease>("ease",
                                                       {{"linear", Ease::Linear},
                                                        {"outQuad", Ease::OutQuad},
                                                        {"outBack", Ease::OutBack},
                                                        {"inOutQuad", Ease::InOutQuad}},
                                                       Ease::InOutQuad)});
            clip.tracks.push_back(std::move(track));
        }
        animator->clips.push_back(std::move(clip));
        if (a.Bool("idle", false)) animator->idleClip = animator->clips.back().name;
        if (a.Bool("unscaled", false)) animator->useUnscaledTime = true;
    }
}

} // namespace

std::string ScreensAssetPath() { return AssetFolder::File("screens.json"); }

GameObject* BuildScreens(UI& ui, const std::string& path) {
    Engine& engine = ui.engine();
    engine.System<Overlay>();
    content::Source file(path);
    if (!file.ok()) return nullptr;
    const Entry doc = file.Root();
    if (!doc.Require({"root"})) return nullptr;
    OverlayNodes nodes;
    GameObject* root = &BuildOverlayNode(engine.scene(), doc.Child("root"), nullptr, nodes);
    auto& canvas = root->AddComponent<Canvas>();
    canvas.referenceResolution = doc.Vec2("referenceResolution", canvas.referenceResolution, content::Positive());
    canvas.matchWidthOrHeight = doc.Number("match", canvas.matchWidthOrHeight, content::Between(0.0, 1.0));
    Binder binder(nodes, file.path());
    Bind(ui, binder);
    BindMap(ui, binder, doc.Child("map"));
    AddAnimations(binder, doc);
    if (doc.Has("chestAnimation") && ui.endExpChest) AddChestAnimation(ui.endExpChest->gameObject(), doc.Child("chestAnimation"));
    return binder.Node("LoadingPanel");
}

} // namespace gf
