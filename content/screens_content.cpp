#include "content/screens_content.h"

#include "content/overlay_builder.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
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

// The callout pops in: from small to a little over its size, then settles.
void AddCalloutAnimation(UI& ui, GameObject& callout) {
    auto& animator = callout.AddComponent<Animator>();
    AnimClip clip;
    clip.name = "pop";
    clip.length = 0.3f;
    clip.tracks.push_back({"", AnimProperty::LocalScale,
                           {{0.0f, {0.3f, 0.3f, 1, 0}, Ease::OutBack}, {0.22f, {1.05f, 1.05f, 1, 0}, Ease::InOutQuad},
                            {0.3f, {1, 1, 1, 0}}}});
    animator.clips.push_back(std::move(clip));
    ui.calloutAnimator = &animator;
}

Color HexColor(const json& j, const char* key, Color fallback) {
    if (!j.contains(key)) return fallback;
    const std::string hex = j.at(key).get<std::string>();
    if (hex.size() != 7 || hex[0] != '#') throw std::runtime_error(std::string("'") + key + "' is not #rrggbb");
    return Rgb(static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16)));
}

void ReadCallouts(UI& ui, const json& j) {
    ui.missedText = j.value("missed", ui.missedText);
    ui.secondTryText = j.value("secondTry", ui.secondTryText);
    ui.missedColor = HexColor(j, "missedColor", ui.missedColor);
    ui.secondTryColor = HexColor(j, "secondTryColor", ui.secondTryColor);
    ui.scoreColor = HexColor(j, "scoreColor", ui.scoreColor);
    ui.calloutSeconds = j.value("seconds", ui.calloutSeconds);
    if (j.contains("score")) {
        const json& score = j.at("score");
        for (size_t i = 0; i < ui.scoreTexts.size() && i < score.size(); ++i) ui.scoreTexts[i] = score.at(i).get<std::string>();
    }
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
    ui.calloutTMP = &Part<Text>(nodes, "CalloutText");
    ui.soundOffMark = &Node(nodes, "SoundOff");
    ui.musicOffMark = &Node(nodes, "MusicOff");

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
    OnClick(nodes, "SoundToggle", [screens] { screens->OnClickSound(); });
    OnClick(nodes, "MusicToggle", [screens] { screens->OnClickMusic(); });
    ui.inputField->onEndEdit.AddListener([screens](const std::string&) { screens->InputFieldEnded(); });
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
        if (doc.contains("chestAnimation")) AddChestAnimation(Node(nodes, "EndExpChest"), doc.at("chestAnimation"));
        AddCalloutAnimation(ui, Node(nodes, "Callout"));
        if (doc.contains("callouts")) ReadCallouts(ui, doc.at("callouts"));
        return &Node(nodes, "LoadingPanel");
    } catch (const std::exception& e) {
        Log::Error("screens: " + path + ": " + e.what() + "; the game runs without its screens");
        if (root) engine.scene().Destroy(*root);
        return nullptr;
    }
}

} // namespace gf
