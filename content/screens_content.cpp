#include "content/screens_content.h"

#include "content/overlay_builder.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/storage/asset_folder.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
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
    if (doc.Has("chestAnimation") && ui.endExpChest) AddChestAnimation(ui.endExpChest->gameObject(), doc.Child("chestAnimation"));
    return binder.Node("LoadingPanel");
}

} // namespace gf
