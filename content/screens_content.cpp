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

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gf {

namespace {

using nlohmann::json;

glm::vec2 Vec2Or(const json& j, const char* key, glm::vec2 fallback) {
    if (!j.contains(key)) return fallback;
    return {j.at(key).at(0).get<float>(), j.at(key).at(1).get<float>()};
}

GameObject& Node(const OverlayNodes& nodes, const char* name) {
    auto it = nodes.find(name);
    if (it == nodes.end()) throw std::runtime_error(std::string("the overlay has no node '") + name + "'");
    return *it->second;
}

template <class T>
T& Part(const OverlayNodes& nodes, const char* name) {
    T* part = Node(nodes, name).GetComponent<T>();
    if (!part) throw std::runtime_error(std::string("overlay node '") + name + "' lacks the expected part");
    return *part;
}

void OnClick(const OverlayNodes& nodes, const char* name, std::function<void()> handler) {
    Part<Button>(nodes, name).onClick.AddListener(std::move(handler));
}

void AddChestAnimation(GameObject& bar, const json& j) {
    auto& animator = bar.AddComponent<Animator>();
    AnimClip clip;
    clip.name = j.value("clip", "start");
    clip.length = j.value("length", 0.6f);
    AnimTrack track;
    track.path = j.value("target", "");
    track.property = AnimProperty::LocalScale;
    for (const json& key : j.at("scale")) {
        const float s = key.at(1).get<float>();
        track.keys.push_back({key.at(0).get<float>(), {s, s, 1.0f, 0.0f}, Ease::OutQuad});
    }
    clip.tracks.push_back(track);
    animator.clips.push_back(clip);
}

void Bind(UI& ui, const OverlayNodes& nodes) {
    ui.mainMenu = &Node(nodes, "MainMenu");
    ui.winPanel = &Node(nodes, "WinPanel");
    ui.losePanel = &Node(nodes, "LosePanel");
    ui.continueButton = &Node(nodes, "ContinueButton");
    ui.trainingPanel1 = &Node(nodes, "TrainingPanel1");
    ui.trainingPanel2 = &Node(nodes, "TrainingPanel2");
    ui.continueFromBonusButton = &Node(nodes, "ContinueFromBonusButton");
    ui.enemyNameWon = &Part<Text>(nodes, "EnemyWon");
    ui.levelTMP = &Part<Text>(nodes, "LevelLabel");
    ui.coinTMP = &Part<Text>(nodes, "CoinLabel");
    ui.rewardSpinTMP = &Part<Text>(nodes, "RewardSpinLabel");
    ui.enemyImageCountry = &Part<Image>(nodes, "EnemyFlag");
    ui.inputField = &Part<InputField>(nodes, "NameInput");

    auto& money = Node(nodes, "EndMoney").AddComponent<EndMoney>();
    money.coinTMP = &Part<Text>(nodes, "EndMoneyLabel");
    ui.endMoney = &money;
    auto& chestBar = Node(nodes, "EndExpChest").AddComponent<EndExpChest>();
    chestBar.frontImage = &Part<Image>(nodes, "ChestFill");
    ui.endExpChest = &chestBar;

    UI* screens = &ui;
    OnClick(nodes, "PlayButton", [screens] { screens->OnClickPlay(); });
    OnClick(nodes, "ContinueButton", [screens] { screens->OnClickContinue(); });
    OnClick(nodes, "RetryButton", [screens] { screens->OnClickRetry(); });
    OnClick(nodes, "ContinueFromBonusButton", [screens] { screens->OnClickContinueFromBonus(); });
    OnClick(nodes, "Training1Button", [screens] { screens->OnClickFirstTraining(); });
    OnClick(nodes, "Training2Button", [screens] { screens->OnClickSecondTraining(); });
    ui.inputField->onEndEdit.AddListener([screens](const std::string&) { screens->InputFieldEnded(); });
}

Color ColorOf(const json& j) {
    const std::string hex = j.at("color").get<std::string>();
    if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error("colour '" + hex + "' is not #rrggbb");
    Color c = Rgb(static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16)));
    c.a = j.value("alpha", 1.0f);
    return c;
}

const char* const kSportButtons[] = {"Sport0", "Sport1", "Sport2", "Sport3", "Sport4"};

// The sport map, its buttons and the practice buttons.
MapPanel& BindMapPanel(const OverlayNodes& nodes, const json& look, ZoneManager* zone, PracticeRange* practice) {
    GameObject& panelObj = Node(nodes, "MapPanel");
    auto& map = panelObj.AddComponent<MapPanel>();
    map.zoneManager = zone;
    map.practiceRange = practice;
    const json& colors = look.at("unlockColors");
    map.unlockColors = {ColorOf(colors.at(0)), ColorOf(colors.at(1))};
    for (int i = 1; i < MapPanel::kSports; ++i) {
        map.buttonImage[static_cast<size_t>(i - 1)] = &Part<Image>(nodes, kSportButtons[i]);
        map.lockImage[static_cast<size_t>(i - 1)] = &Part<Image>(nodes, ("SportLock" + std::to_string(i)).c_str());
    }
    map.selectedRect = &Part<RectTransform>(nodes, "MapMarker");
    map.bonusActiveWarning = &Node(nodes, "BonusWarning");
    auto& scroll = Node(nodes, "MapView").AddComponent<ScrollRect>();
    scroll.content = &Part<RectTransform>(nodes, "MapContent");
    map.scroll = &scroll;
    MapPanel* m = &map;
    for (int i = 0; i < MapPanel::kSports; ++i) {
        OnClick(nodes, kSportButtons[i], [m, i] { m->OnClickSportButton(i); });
        const std::string practiceButton = "PracticeButton" + std::to_string(i);
        map.practiceButtons[static_cast<size_t>(i)] = &Node(nodes, practiceButton.c_str());
        OnClick(nodes, practiceButton.c_str(), [m, i] { m->OnClickPracticeButton(i); });
    }
    OnClick(nodes, "MapButton", [m] { m->OnClickMapButton(); });
    OnClick(nodes, "MapBackButton", [m] { m->OnClickBackButton(); });
    return map;
}

void BindPracticeRange(const OverlayNodes& nodes, PracticeRange& range, MapPanel& map) {
    GameObject& gauge = Node(nodes, "Anglemeter");
    auto& meter = gauge.AddComponent<Anglemeter>();
    meter.angleTMP = &Part<Text>(nodes, "AngleLabel");
    meter.frontLine = &Part<Image>(nodes, "AngleLine");
    meter.frontLimitLine = &Part<Image>(nodes, "AngleLimitLine");
    meter.arrowRotate = &Part<RectTransform>(nodes, "AngleArrow");
    range.anglemeter = &meter;
    range.mapPanel = &map;
    range.panel = &Node(nodes, "PracticePanel");
    range.titleTMP = &Part<Text>(nodes, "PracticeTitle");
    range.scoreTMP = &Part<Text>(nodes, "PracticeScore");
    range.makeWay = {&Node(nodes, "TopBar")};
    PracticeRange* r = &range;
    OnClick(nodes, "PracticeBackButton", [r] { r->OnClickBackButton(); });
}

// The sport progress bar after a win and the bonus bar under the level label.
void BindProgressBars(UI& ui, const OverlayNodes& nodes, const json& look, ZoneManager* zone) {
    auto& progress = Node(nodes, "MapProgress").AddComponent<MapProgress>();
    progress.frontImage = &Part<Image>(nodes, "MapProgressFill");
    progress.leftRightImages = {&Part<Image>(nodes, "MapProgressLeft"), &Part<Image>(nodes, "MapProgressRight")};
    Sprites& sprites = ui.engine().System<Sprites>();
    for (const json& icon : look.at("sportIcons")) progress.maps.push_back(sprites.Get(icon.get<std::string>()));
    if (progress.maps.size() < static_cast<size_t>(kGameModeCount))
        throw std::runtime_error("'sportIcons' names fewer than five sports");
    ui.mapProgress = &progress;

    auto& bonus = Node(nodes, "BonusBar").AddComponent<BonusBar>();
    for (int i = 0; i < 4; ++i) {
        Image& slot = Part<Image>(nodes, ("BonusLit" + std::to_string(i)).c_str());
        slot.SetEnabled(i == 0);  // one lit slot: the counter starts at one
        bonus.slotImages.emplace_back(&slot);
    }
    if (zone) {
        zone->mapProgress = &progress;
        zone->bonusBar = &bonus;
    }
}

void BindMap(UI& ui, const OverlayNodes& nodes, const json& look) {
    ZoneManager* zone = ui.GetComponent<ZoneManager>();
    PracticeRange* practice = ui.GetComponent<PracticeRange>();
    BindProgressBars(ui, nodes, look, zone);
    MapPanel& map = BindMapPanel(nodes, look, zone, practice);
    if (practice) BindPracticeRange(nodes, *practice, map);
}

AnimProperty ReadProperty(const std::string& name) {
    static const std::pair<const char*, AnimProperty> names[] = {
        {"scale", AnimProperty::LocalScale}, {"anchoredPosition", AnimProperty::AnchoredPosition},
        {"active", AnimProperty::Active},    {"alpha", AnimProperty::Alpha}};
    for (const auto& [n, p] : names)
        if (name == n) return p;
    throw std::runtime_error("unknown animated property '" + name + "'");
}

Ease ReadEase(const std::string& name) {
    if (name == "linear") return Ease::Linear;
    if (name == "outQuad") return Ease::OutQuad;
    if (name == "outBack") return Ease::OutBack;
    if (name == "inOutQuad") return Ease::InOutQuad;
    throw std::runtime_error("unknown ease '" + name + "'");
}

// A key's values: a scale of one number is the same on x and y; z stays 1.
glm::vec4 KeyValue(AnimProperty property, const json& v) {
    glm::vec4 out(0.0f);
    for (size_t i = 0; i < v.size() && i < 4; ++i) out[static_cast<int>(i)] = v.at(i).get<float>();
    if (property == AnimProperty::LocalScale) {
        if (v.size() == 1) out.y = out.x;
        out.z = 1.0f;
    }
    return out;
}

// Small clips from the "animations" list: each names its node, and tracks of its children.
void AddAnimations(const OverlayNodes& nodes, const json& list) {
    for (const json& a : list) {
        GameObject& obj = Node(nodes, a.at("node").get<std::string>().c_str());
        auto* animator = obj.GetComponent<Animator>();
        if (!animator) animator = &obj.AddComponent<Animator>();
        AnimClip clip;
        clip.name = a.at("clip").get<std::string>();
        clip.length = a.value("length", 1.0f);
        clip.loop = a.value("loop", false);
        for (const json& t : a.at("tracks")) {
            AnimTrack track;
            track.path = t.value("target", "");
            track.property = ReadProperty(t.at("property").get<std::string>());
            for (const json& key : t.at("keys"))
                track.keys.push_back({key.at(0).get<float>(), KeyValue(track.property, key.at(1)),
                                      key.size() > 2 ? ReadEase(key.at(2).get<std::string>()) : Ease::InOutQuad});
            clip.tracks.push_back(std::move(track));
        }
        animator->clips.push_back(std::move(clip));
        if (a.value("idle", false)) animator->idleClip = animator->clips.back().name;
        if (a.value("unscaled", false)) animator->useUnscaledTime = true;
    }
}

} // namespace

std::string ScreensAssetPath() { return std::string(GF_ASSET_DIR) + "/screens.json"; }

GameObject* BuildScreens(UI& ui, const std::string& path) {
    Engine& engine = ui.engine();
    engine.System<Overlay>();
    std::ifstream in(path);
    if (!in) {
        Log::Error("screens: cannot open " + path + "; the game runs without its screens");
        return nullptr;
    }
    GameObject* root = nullptr;
    try {
        const json doc = json::parse(in);
        OverlayNodes nodes;
        root = &BuildOverlayNode(engine.scene(), doc.at("root"), nullptr, nodes);
        auto& canvas = root->AddComponent<Canvas>();
        canvas.referenceResolution = Vec2Or(doc, "referenceResolution", canvas.referenceResolution);
        canvas.matchWidthOrHeight = doc.value("match", canvas.matchWidthOrHeight);
        Bind(ui, nodes);
        BindMap(ui, nodes, doc.at("map"));
        if (doc.contains("animations")) AddAnimations(nodes, doc.at("animations"));
        if (doc.contains("chestAnimation")) AddChestAnimation(Node(nodes, "EndExpChest"), doc.at("chestAnimation"));
        return &Node(nodes, "LoadingPanel");
    } catch (const std::exception& e) {
        Log::Error("screens: " + path + ": " + e.what() + "; the game runs without its screens");
        if (root) engine.scene().Destroy(*root);
        return nullptr;
    }
}

} // namespace gf
