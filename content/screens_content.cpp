#include "content/screens_content.h"

#include "content/car_pictures.h"
#include "content/overlay_builder.h"
#include "driving/player_controller.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "rewards/achievements.h"
#include "rewards/chest.h"
#include "rewards/coin_label.h"
#include "rewards/end_exp_chest.h"
#include "rewards/end_money.h"
#include "rewards/shop.h"

#include <fstream>
#include <functional>
#include <memory>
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

Color HexColor(const json& j) { return ParseOverlayColor(j.get<std::string>()); }

Ease ReadEase(const std::string& name) {
    if (name == "linear") return Ease::Linear;
    if (name == "outQuad") return Ease::OutQuad;
    if (name == "inOutQuad") return Ease::InOutQuad;
    if (name == "outBack") return Ease::OutBack;
    if (name == "outBounce") return Ease::OutBounce;
    throw std::runtime_error("unknown ease '" + name + "'");
}

// Clips that key the scale of named children: {"name", "length", "loop", "tracks": [{"target",
// "property": "scale", "keys": [[time, scale], ...], "ease"}]}.
void AddAnimator(GameObject& obj, const json& j) {
    auto& animator = obj.AddComponent<Animator>();
    animator.idleClip = j.value("idle", "");
    for (const json& c : j.at("clips")) {
        AnimClip clip;
        clip.name = c.at("name").get<std::string>();
        clip.length = c.at("length").get<float>();
        clip.loop = c.value("loop", false);
        for (const json& t : c.at("tracks")) {
            if (t.value("property", "scale") != "scale") throw std::runtime_error("clip '" + clip.name + "' keys something other than scale");
            AnimTrack track;
            track.path = t.value("target", "");
            track.property = AnimProperty::LocalScale;
            const Ease ease = ReadEase(t.value("ease", "inOutQuad"));
            for (const json& key : t.at("keys")) {
                const float v = key.at(1).get<float>();
                track.keys.push_back({key.at(0).get<float>(), {v, v, 1.0f, 0.0f}, ease});
            }
            clip.tracks.push_back(std::move(track));
        }
        animator.clips.push_back(std::move(clip));
    }
}

// A few big turning rays behind the chest, in canvas units.
void AddRays(GameObject& obj, const json& j) {
    auto& rays = obj.AddComponent<ParticleSystem>();
    rays.main.duration = 0.1f;
    rays.main.startLifetime = j.value("lifetime", 2.0f);
    rays.main.startSpeed = 0.0f;
    rays.main.startSize = j.value("size", 900.0f);
    rays.main.startRotation = Range(0.0f, 360.0f);
    Color color = j.contains("color") ? HexColor(j.at("color")) : Colors::White;
    color.a = j.value("alpha", 1.0f);
    rays.main.SetStartColor(color);
    rays.emission.rateOverTime = 0.0f;
    rays.emission.bursts.push_back({0.0f, j.value("count", 3)});
    rays.shape.shape = ParticleSystem::EmitShape::Point;
    rays.overLifetime.endColor = Color(1, 1, 1, 0);
    rays.overLifetime.endSize = 1.15f;
    rays.overLifetime.spin = j.value("spin", 20.0f);
    rays.renderer.sprite = obj.scene().engine().System<Sprites>().Get(j.value("sprite", "glow_rays"));
    rays.renderer.additive = true;
}

// The n-th of a numbered run of nodes ("ShopSlot0", "ShopSlot1", ...); nullptr past its end.
GameObject* Numbered(const OverlayNodes& nodes, const std::string& stem, int n) {
    auto it = nodes.find(stem + std::to_string(n));
    return it == nodes.end() ? nullptr : it->second;
}

// The picture of a car, rendered from the player's car templates the first time it is asked for;
// the plain car shape where no picture can be made.
std::function<Sprite(int)> CarSpriteSource(Engine& engine) {
    auto pictures = std::make_shared<std::unique_ptr<CarPictures>>();
    Engine* game = &engine;
    return [pictures, game](int number) {
        if (!*pictures) {
            GameManager* gm = GameManager::Instance;
            PlayerController* player = gm ? gm->playerController.get() : nullptr;
            if (!player) return game->System<Sprites>().Get("car");
            *pictures = std::make_unique<CarPictures>(*game, player->prefabCars);
        }
        Sprite picture = (*pictures)->Get(number);
        return picture ? picture : game->System<Sprites>().Get("car");
    };
}

void BindRewards(UI& ui, const OverlayNodes& nodes, const json& doc) {
    Sprites& sprites = ui.engine().System<Sprites>();
    const json& shopData = doc.at("shop");
    const json& chestData = doc.at("chest");

    auto& shop = Node(nodes, "ShopPanel").AddComponent<Shop>();
    for (int s = 0; GameObject* obj = Numbered(nodes, "ShopSlot", s); ++s) {
        auto& slot = obj->AddComponent<ShopSlot>();
        slot.buttonImage = &Part<Image>(nodes, ("ShopSlot" + std::to_string(s)).c_str());
        slot.slotImage = &Part<Image>(nodes, ("ShopSlot" + std::to_string(s) + "Car").c_str());
        shop.shopSlots.push_back(&slot);
        Shop* shopPtr = &shop;
        obj->GetComponent<Button>()->onClick.AddListener([shopPtr, s] { shopPtr->OnClickSlot(s); });
    }
    if (shop.shopSlots.empty()) throw std::runtime_error("the shop has no slots");
    shop.arrowButtons = {&Part<Button>(nodes, "ShopLeft"), &Part<Button>(nodes, "ShopRight")};
    shop.titleTMP = &Part<Text>(nodes, "ShopTitle");
    shop.titleImage = &Part<Image>(nodes, "ShopTitleImage");
    shop.selectRect = &Part<RectTransform>(nodes, "ShopSelect");
    shop.carSprites = CarSpriteSource(ui.engine());
    for (const json& c : shopData.at("rarityColor")) shop.rarityColor.push_back(HexColor(c));
    for (int i = 0; GameObject* obj = Numbered(nodes, "ShopPage", i); ++i) shop.pageImages.push_back(obj->GetComponent<Image>());
    if (static_cast<int>(shop.rarityColor.size()) < Shop::MAXPAGE || static_cast<int>(shop.pageImages.size()) < Shop::MAXPAGE)
        throw std::runtime_error("the shop needs a tier colour and a page indicator for each of its 4 pages");
    shop.pageDeactive = HexColor(shopData.at("pageDeactive"));
    shop.shopIcon = sprites.Get(shopData.at("shopIcon").get<std::string>());
    shop.shopIconLock = sprites.Get(shopData.at("shopIconLock").get<std::string>());
    shop.randomButton = &Node(nodes, "RandomButton");
    shop.randomCostTMP = &Part<Text>(nodes, "RandomCost");
    Part<Text>(nodes, "ChestCost").SetText(std::to_string(Shop::chestCost));
    Node(nodes, "ShopCoinPill").AddComponent<CoinLabel>().text = &Part<Text>(nodes, "ShopCoinLabel");

    auto& achievements = Node(nodes, "AchievementsPanel").AddComponent<Achievements>();
    for (int k = 0; k < Achievements::kSlots; ++k) {
        achievements.achivSlotsImage.push_back(&Part<Image>(nodes, ("AchievementCover" + std::to_string(k)).c_str()));
        achievements.achivSlotsTMP.push_back(&Part<Text>(nodes, ("AchievementText" + std::to_string(k)).c_str()));
    }
    shop.achievements = &achievements;

    GameObject& chestPanel = Node(nodes, "ChestPanel");
    auto& chest = chestPanel.AddComponent<Chest>();
    chest.glowOrbYellow = &Node(nodes, "ChestGlow");
    AddRays(Node(nodes, "ChestRays"), chestData.at("rays"));
    chest.treasureChestGlowRays = Node(nodes, "ChestRays").GetComponent<ParticleSystem>();
    chest.chestImage = &Part<Image>(nodes, "ChestImage");
    for (const json& name : chestData.at("chestSprites")) chest.chestSprites.push_back(sprites.Get(name.get<std::string>()));
    if (chest.chestSprites.size() < 2) throw std::runtime_error("the chest needs a closed and an open picture");
    chest.shop = &shop;
    for (int i = 0; GameObject* obj = Numbered(nodes, "ChestSlot", i); ++i) {
        auto& slot = obj->AddComponent<ChestSlot>();
        slot.slotImage = obj->GetComponent<Image>();
        slot.rewardImage = &Part<Image>(nodes, ("ChestReward" + std::to_string(i)).c_str());
        slot.textTMP = &Part<Text>(nodes, ("ChestRewardText" + std::to_string(i)).c_str());
        chest.chestSlots.push_back(&slot);
    }
    if (chest.chestSlots.empty()) throw std::runtime_error("the chest has no reward slots");
    chest.newCar = &Node(nodes, "NewCarNotice");
    chest.coinsSprite = sprites.Get(chestData.at("coinsSprite").get<std::string>());
    chest.closedHint = &Node(nodes, "ChestHint");
    chest.rewardRow = &Node(nodes, "ChestRewards");
    chest.closeButton = &Node(nodes, "ChestClose");
    AddAnimator(chestPanel, chestData);
    Node(nodes, "ChestCoinPill").AddComponent<CoinLabel>().text = &Part<Text>(nodes, "ChestCoinLabel");
    shop.chest = &chest;
    ui.chest = &chest;
    ui.shop = &shop;

    Shop* shopPtr = &shop;
    Chest* chestPtr = &chest;
    UI* screens = &ui;
    OnClick(nodes, "ShopButton", [screens] { screens->OnClickShop(); });
    OnClick(nodes, "ShopLeft", [shopPtr] { shopPtr->OnClickLeft(); });
    OnClick(nodes, "ShopRight", [shopPtr] { shopPtr->OnClickRight(); });
    OnClick(nodes, "ShopClose", [shopPtr] { shopPtr->OnClickClose(); });
    OnClick(nodes, "RandomButton", [shopPtr] { shopPtr->OnClickUnlockRandom(); });
    OnClick(nodes, "ChestButton", [shopPtr] { shopPtr->OnClickChest(); });
    OnClick(nodes, "ChestImage", [chestPtr] { chestPtr->OnClickChest(); });
    OnClick(nodes, "ChestClose", [chestPtr] { chestPtr->OnClickClose(); });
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
        BindRewards(ui, nodes, doc);
        if (doc.contains("chestAnimation")) AddChestAnimation(Node(nodes, "EndExpChest"), doc.at("chestAnimation"));
        return &Node(nodes, "LoadingPanel");
    } catch (const std::exception& e) {
        Log::Error("screens: " + path + ": " + e.what() + "; the game runs without its screens");
        if (root) engine.scene().Destroy(*root);
        return nullptr;
    }
}

} // namespace gf
