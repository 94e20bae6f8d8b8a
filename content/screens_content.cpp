/*
 * Reads the screens file, builds its node tree, then uses the resulting name map to attach
 * components, connect buttons to handlers and fill in pointers on the UI, shop, chest, map and
 * practice range. The binder carries the map through the binding steps and reports failed lookups,
 * which leave a pointer null and let the work go on. Order matters: the tree comes first, then the
 * binding, then the animations, some of which need components the binding added. Click handlers
 * hold plain pointers to components, so those must live as long as the buttons can call them.
 */
#include "content/screens_content.h"

#include "content/car_pictures.h"
#include "content/overlay_builder.h"
#include "driving/anglemeter.h"
#include "driving/player_controller.h"
#include "game/bonus_bar.h"
#include "game/game_manager.h"
#include "game/map_panel.h"
#include "game/map_progress.h"
#include "game/practice_range.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite.h"
#include "platform/storage/asset_folder.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "rewards/achievements.h"
#include "rewards/chest.h"
#include "rewards/coin_label.h"
#include "rewards/end_exp_chest.h"
#include "rewards/end_money.h"
#include "rewards/shop.h"

#include <functional>
#include <memory>

namespace gf {

namespace {

using content::Entry;

// Looks up the nodes and parts the screens need; each missing one is one log line and leaves its
// field empty, so the rest of the screens still work.
class Binder {
public:
    // Keeps references and copies nothing, so the map and the file name must outlive the binder.
    Binder(const OverlayNodes& nodes, const std::string& file) : nodes_(nodes), file_(file) {}

    // Callers have to expect nullptr. The report is made here, so they need not log anything
    // themselves.
    GameObject* Node(const char* name) {
        auto it = nodes_.find(name);
        if (it != nodes_.end()) return it->second;
        content::Report(file_, "root", "has no node \"" + std::string(name) + "\"; the screens go without it");
        return nullptr;
    }
    // The n-th of a numbered run of nodes ("ShopSlot0", "ShopSlot1", ...); nullptr, quietly, past its end.
    GameObject* Numbered(const std::string& stem, int n) const {
        auto it = nodes_.find(stem + std::to_string(n));
        return it == nodes_.end() ? nullptr : it->second;
    }
    template <class T>
    T* Part(const std::string& name) {
        return Part<T>(name.c_str());
    }
    template <class T>
    T* Part(const char* name) {
        GameObject* node = Node(name);
        if (!node) return nullptr;
        // A missing node has been reported by Node already and returned above; this second report
        // is for a node that exists but lacks the component.
        T* part = node->GetComponent<T>();
        if (!part) content::Report(file_, "root", "node \"" + std::string(name) + "\" lacks the part the screens use; it goes without");
        return part;
    }
    // If the node or its button is missing, the handler is dropped after the lookup has reported
    // it.
    void OnClick(const char* name, std::function<void()> handler) {
        if (auto* button = Part<Button>(name)) button->onClick.AddListener(std::move(handler));
    }

private:
    const OverlayNodes& nodes_;
    const std::string& file_;
};

// Gives the bar one clip with a single scale track. A key of [0.3, 1.2] becomes time 0.3 with a
// scale of 1.2 on x and y and 1 on z.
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

// The callout pops in: from small to a little over its size, then settles.
void AddCalloutAnimation(UI& ui, GameObject& callout) {
    auto& animator = callout.AddComponent<Animator>();
    AnimClip clip;
    clip.name = "pop";
    // Equal to the time of the last key below, where the scale reaches 1. Change the two together,
    // or the clip and its settling end at different times.
    clip.length = 0.3f;
    clip.tracks.push_back({"", AnimProperty::LocalScale,
                           {{0.0f, {0.3f, 0.3f, 1, 0}, Ease::OutBack}, {0.22f, {1.05f, 1.05f, 1, 0}, Ease::InOutQuad},
                            {0.3f, {1, 1, 1, 0}}}});
    animator.clips.push_back(std::move(clip));
    ui.calloutAnimator = &animator;
}

// The UI's own texts, colours and duration are the defaults, so the file needs to name only what
// it changes.
void ReadCallouts(UI& ui, const Entry& j) {
    ui.missedText = j.Text("missed", ui.missedText);
    ui.secondTryText = j.Text("secondTry", ui.secondTryText);
    ui.missedColor = j.ColorAt("missedColor", ui.missedColor);
    ui.secondTryColor = j.ColorAt("secondTryColor", ui.secondTryColor);
    ui.scoreColor = j.ColorAt("scoreColor", ui.scoreColor);
    ui.calloutSeconds = j.Number("seconds", ui.calloutSeconds, content::Positive());
    const std::vector<std::string> score = j.Texts("score");
    // Replaces texts by position up to the shorter of the two lists. Two texts in the file change
    // the first two slots and leave the rest; texts beyond the last slot are ignored.
    for (size_t i = 0; i < ui.scoreTexts.size() && i < score.size(); ++i) ui.scoreTexts[i] = score[i];
}

// The sets of nodes the screens show together, which the layout checks walk: each name must be a
// node of this overlay or of a canvas built before it (the gauge's), so that none is misspelt.
void CheckShownTogether(const Entry& doc, const OverlayNodes& nodes, Engine& engine) {
    for (const Entry& set : doc.List("shownTogether")) {
        (void)set.Text("name", "");
        for (const std::string& name : set.Texts("nodes")) {
            // The map is tried first, so the walk over the whole scene is made only for names that
            // are not in this overlay.
            if (nodes.count(name)) continue;
            bool found = false;
            // The callback cannot end the walk early, so the flag is or-ed to keep a match once
            // one is found.
            engine.scene().ForEachObject([&](GameObject& o) { found = found || o.name == name; });
            if (!found) set.Fault("nodes", "names \"" + name + "\", which is no node of the screens", "the layout checks skip it");
        }
    }
}

// Clips that key the scale of named children: {"name", "length", "loop", "tracks": [{"target",
// "property": "scale", "keys": [[time, scale], ...], "ease"}]}.
void AddAnimator(GameObject& obj, const Entry& j) {
    // Adds a new animator without looking for an existing one. AddAnimations does look, so it has
    // to run after this for clips of the same object to end up on one animator.
    auto& animator = obj.AddComponent<Animator>();
    animator.idleClip = j.Text("idle", "");
    for (const Entry& c : j.List("clips")) {
        AnimClip clip;
        clip.name = c.Text("name", "");
        clip.length = c.Number("length", 0.5f, content::Positive());
        clip.loop = c.Bool("loop", false);
        for (const Entry& t : c.List("tracks")) {
            AnimTrack track;
            track.path = t.Text("target", "");
            // Scale is the one property known here, and the keys below are packed for it. Another
            // property would need its own packing, as KeyValue does.
            track.property = t.Choice<AnimProperty>("property", {{"scale", AnimProperty::LocalScale}}, AnimProperty::LocalScale);
            // The ease is read once per track and given to each of its keys, while the
            // "animations" list reads an ease per key.
            const Ease ease = t.Choice<Ease>("ease",
                                             {{"linear", Ease::Linear}, {"outQuad", Ease::OutQuad}, {"inOutQuad", Ease::InOutQuad},
                                              {"outBack", Ease::OutBack}, {"outBounce", Ease::OutBounce}},
                                             Ease::InOutQuad);
            for (const glm::vec2 key : t.Vec2s("keys")) track.keys.push_back({key.x, {key.y, key.y, 1.0f, 0.0f}, ease});
            clip.tracks.push_back(std::move(track));
        }
        animator.clips.push_back(std::move(clip));
    }
}

// A few big turning rays behind the chest, in canvas units.
void AddRays(GameObject& obj, const Entry& j) {
    auto& rays = obj.AddComponent<ParticleSystem>();
    rays.main.duration = 0.1f;
    rays.main.startLifetime = j.Number("lifetime", 2.0f, content::Positive());
    rays.main.startSpeed = 0.0f;
    rays.main.startSize = j.Number("size", 900.0f, content::Positive());
    rays.main.startRotation = Range(0.0f, 360.0f);
    rays.main.SetStartColor(j.ColorAt("color", Colors::White));
    // No steady stream: the rays come from the single burst at time zero below, three of them by
    // default.
    rays.emission.rateOverTime = 0.0f;
    rays.emission.bursts.push_back({0.0f, j.Int("count", 3, content::AtLeast(1))});
    rays.shape.shape = ParticleSystem::EmitShape::Point;
    // The end colour has zero alpha, so the rays fade out over their lifetime instead of vanishing
    // at once.
    rays.overLifetime.endColor = Color(1, 1, 1, 0);
    rays.overLifetime.endSize = 1.15f;
    rays.overLifetime.spin = j.Number("spin", 20.0f);
    rays.renderer.sprite = obj.scene().engine().System<Sprites>().Get(j.Text("sprite", "glow_rays"));
    rays.renderer.additive = true;
}

// The picture of a car, rendered from the player's car templates the first time it is asked for;
// the plain car shape where no picture can be made.
std::function<Sprite(int)> CarSpriteSource(Engine& engine) {
    // A std::function must be copyable, which a captured unique_ptr would prevent. The shared
    // outer pointer allows copies and lets them all use the same picture maker, created on first
    // use.
    auto pictures = std::make_shared<std::unique_ptr<CarPictures>>();
    Engine* game = &engine;
    return [pictures, game](int number) {
        // A picture nobody will ever see is not worth a studio render.
        if (game->config().neverDrawn) return game->System<Sprites>().Get("car");
        // Built on the first request because the player's car templates are needed for it. While
        // there is no player the plain car is returned and nothing is stored, so a later call
        // tries again.
        if (!*pictures) {
            GameManager* gm = GameManager::Instance;
            PlayerController* player = gm ? gm->playerController.get() : nullptr;
            if (!player) return game->System<Sprites>().Get("car");
            *pictures = std::make_unique<CarPictures>(*game, player->prefabCars);
        }
        Sprite picture = (*pictures)->Get(number);
        // An empty picture for one car number falls back to the plain shape without affecting the
        // others.
        return picture ? picture : game->System<Sprites>().Get("car");
    };
}

// The shop with its slots and the achievements over its fourth page, and the chest panel.
void BindRewards(UI& ui, Binder& b, const Entry& shopData, const Entry& chestData) {
    Sprites& sprites = ui.engine().System<Sprites>();
    GameObject* shopPanel = b.Node("ShopPanel");
    GameObject* chestPanel = b.Node("ChestPanel");
    // Shop and chest point to each other, so neither is set up without both panels. In that case
    // the UI's shop and chest pointers are not set here and none of the buttons below are
    // connected.
    if (!shopPanel || !chestPanel) return;

    auto& shop = shopPanel->AddComponent<Shop>();
    Shop* shopPtr = &shop;
    // Stops at the first number with no node: with ShopSlot0, ShopSlot1 and ShopSlot3 present,
    // only the first two become slots. The numbers in the file must therefore run from 0 without
    // gaps.
    for (int s = 0; GameObject* obj = b.Numbered("ShopSlot", s); ++s) {
        auto& slot = obj->AddComponent<ShopSlot>();
        slot.buttonImage = obj->GetComponent<Image>();
        slot.slotImage = b.Part<Image>("ShopSlot" + std::to_string(s) + "Car");
        shop.shopSlots.push_back(&slot);
        // The number is captured by value, so each button keeps its own. It equals the slot's
        // index in shopSlots, because slots are appended in the same order.
        b.OnClick(("ShopSlot" + std::to_string(s)).c_str(), [shopPtr, s] { shopPtr->OnClickSlot(s); });
    }
    shop.arrowButtons = {b.Part<Button>("ShopLeft"), b.Part<Button>("ShopRight")};
    shop.titleTMP = b.Part<Text>("ShopTitle");
    shop.titleImage = b.Part<Image>("ShopTitleImage");
    shop.selectRect = b.Part<RectTransform>("ShopSelect");
    shop.carSprites = CarSpriteSource(ui.engine());
    shop.rarityColor = shopData.Colors("rarityColor");
    // An image is appended even when the page node has none, so an index in the list stays the
    // page number.
    for (int i = 0; GameObject* obj = b.Numbered("ShopPage", i); ++i) shop.pageImages.push_back(obj->GetComponent<Image>());
    if (static_cast<int>(shop.rarityColor.size()) < Shop::MAXPAGE)
        shopData.Fault("rarityColor", "holds fewer than one colour per page", "white for the pages without one");
    shop.pageDeactive = shopData.ColorAt("pageDeactiveColor", Rgb(0x6b7194));
    shop.shopIcon = sprites.Get(shopData.Text("shopIcon", "slot"));
    shop.shopIconLock = sprites.Get(shopData.Text("shopIconLock", "slot_lock"));
    shop.randomButton = b.Node("RandomButton");
    shop.randomCostTMP = b.Part<Text>("RandomCost");
    // Written from the shop's constant, so a text given to this label in the file is replaced.
    if (Text* cost = b.Part<Text>("ChestCost")) cost->SetText(std::to_string(Shop::chestCost));
    if (GameObject* pill = b.Node("ShopCoinPill")) pill->AddComponent<CoinLabel>().text = b.Part<Text>("ShopCoinLabel");

    if (GameObject* panel = b.Node("AchievementsPanel")) {
        auto& achievements = panel->AddComponent<Achievements>();
        // Missing covers and texts are appended as null. Both lists thus gain kSlots entries, and
        // index k means the same achievement in each.
        for (int k = 0; k < Achievements::kSlots; ++k) {
            achievements.achivSlotsImage.push_back(b.Part<Image>("AchievementCover" + std::to_string(k)));
            achievements.achivSlotsTMP.push_back(b.Part<Text>("AchievementText" + std::to_string(k)));
        }
        shop.achievements = &achievements;
    }

    auto& chest = chestPanel->AddComponent<Chest>();
    Chest* chestPtr = &chest;
    chest.glowOrbYellow = b.Node("ChestGlow");
    if (GameObject* rays = b.Node("ChestRays")) {
        AddRays(*rays, chestData.Child("rays"));
        chest.treasureChestGlowRays = rays->GetComponent<ParticleSystem>();
    }
    chest.chestImage = b.Part<Image>("ChestImage");
    // The order of names in the file is the order of pictures in the list, with the closed chest
    // expected before the open one. A short list is reported below but still kept.
    for (const std::string& name : chestData.Texts("chestSprites")) chest.chestSprites.push_back(sprites.Get(name));
    if (chest.chestSprites.size() < 2) chestData.Fault("chestSprites", "needs a closed and an open picture", "the chest keeps its picture");
    chest.shop = &shop;
    // Numbered from 0 without gaps, like the shop slots; the reward picture and text are found
    // through the same number.
    for (int i = 0; GameObject* obj = b.Numbered("ChestSlot", i); ++i) {
        auto& slot = obj->AddComponent<ChestSlot>();
        slot.slotImage = obj->GetComponent<Image>();
        slot.rewardImage = b.Part<Image>("ChestReward" + std::to_string(i));
        slot.textTMP = b.Part<Text>("ChestRewardText" + std::to_string(i));
        chest.chestSlots.push_back(&slot);
    }
    chest.newCar = b.Node("NewCarNotice");
    chest.coinsSprite = sprites.Get(chestData.Text("coinsSprite", "coin"));
    chest.closedHint = b.Node("ChestHint");
    chest.rewardRow = b.Node("ChestRewards");
    chest.closeButton = b.Node("ChestClose");
    // Takes "idle" and "clips" from the chest's own entry. This puts an animator on the panel
    // before the "animations" list is handled, which then adds to it.
    AddAnimator(*chestPanel, chestData);
    if (GameObject* pill = b.Node("ChestCoinPill")) pill->AddComponent<CoinLabel>().text = b.Part<Text>("ChestCoinLabel");
    shop.chest = &chest;
    ui.chest = &chest;
    ui.shop = &shop;

    // The handlers run long after this function has returned, so they capture copies of pointers
    // to the components and nothing local by reference.
    UI* screens = &ui;
    b.OnClick("ShopButton", [screens] { screens->OnClickShop(); });
    b.OnClick("ShopLeft", [shopPtr] { shopPtr->OnClickLeft(); });
    b.OnClick("ShopRight", [shopPtr] { shopPtr->OnClickRight(); });
    b.OnClick("ShopClose", [shopPtr] { shopPtr->OnClickClose(); });
    b.OnClick("RandomButton", [shopPtr] { shopPtr->OnClickUnlockRandom(); });
    b.OnClick("ChestButton", [shopPtr] { shopPtr->OnClickChest(); });
    // The chest picture is itself clickable, so its node needs a button as well as the image bound
    // above.
    b.OnClick("ChestImage", [chestPtr] { chestPtr->OnClickChest(); });
    b.OnClick("ChestClose", [chestPtr] { chestPtr->OnClickClose(); });
}

// Fills the UI's own pointers, then connects its buttons. A name such as "ContinueButton" is used
// twice: as a node the UI holds, and as a button that gets a handler.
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
    ui.calloutTMP = b.Part<Text>("CalloutText");

    if (GameObject* end = b.Node("EndMoney")) {
        auto& money = end->AddComponent<EndMoney>();
        money.coinTMP = b.Part<Text>("EndMoneyLabel");
        ui.endMoney = &money;
    }
    if (GameObject* end = b.Node("EndExpChest")) {
        auto& chestBar = end->AddComponent<EndExpChest>();
        chestBar.frontImage = b.Part<Image>("ChestFill");
        // BuildScreens checks this pointer later to decide where the chest bar's animation goes,
        // so the binding must come before that step.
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
    // The event passes the edited text, but the UI's handler takes no argument, so the lambda
    // drops it.
    if (ui.inputField) ui.inputField->onEndEdit.AddListener([screens](const std::string&) { screens->InputFieldEnded(); });
}

// The sport map, its buttons and the practice buttons.
MapPanel* BindMapPanel(Binder& b, const Entry& look, ZoneManager* zone, PracticeRange* practice) {
    GameObject* panel = b.Node("MapPanel");
    // Without the panel the map's buttons stay unconnected, and the practice range is later given
    // a null map.
    if (!panel) return nullptr;
    auto& map = panel->AddComponent<MapPanel>();
    map.zoneManager = zone;
    map.practiceRange = practice;
    // Order counts here: the first colour is read from the key for the unlocked sport, the second
    // from the key for its lock, which is fully transparent by default.
    map.unlockColors = {look.ColorAt("unlockedColor", Colors::White), look.ColorAt("unlockedLockColor", Colors::Clear)};
    // Sport 0 gets no entry in these two arrays, so they are shifted by one: Sport1 and SportLock1
    // go to index 0, Sport2 and SportLock2 to index 1.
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
    // This loop includes sport 0 and does not shift: PracticeButton0 is stored at index 0, and the
    // handlers receive the sport number itself.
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
    // May be null when the map panel could not be built.
    range.mapPanel = map;
    range.panel = b.Node("PracticePanel");
    range.titleTMP = b.Part<Text>("PracticeTitle");
    range.scoreTMP = b.Part<Text>("PracticeScore");
    // A list with one entry, which is null if the top bar's node is missing.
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
        // A short icon list is reported and kept as it is; no icons are added to fill it up.
        if (progress->maps.size() < static_cast<size_t>(kGameModeCount))
            look.Fault("sportIcons", "names fewer than five sports", "the bar's ends keep their pictures");
        ui.mapProgress = progress;
    }
    BonusBar* bonus = nullptr;
    if (GameObject* node = b.Node("BonusBar")) {
        bonus = &node->AddComponent<BonusBar>();
        // Slots that are not found are skipped, so an index in the list equals the number in the
        // node's name only while all four exist.
        for (int i = 0; i < 4; ++i)
            if (Image* slot = b.Part<Image>(("BonusLit" + std::to_string(i)).c_str())) {
                slot->SetEnabled(i == 0);  // one lit slot: the counter starts at one
                bonus->slotImages.emplace_back(slot);
            }
    }
    // Both pointers are assigned even when null, so a bar that has no node leaves the zone manager
    // with none.
    if (zone) {
        zone->mapProgress = progress;
        zone->bonusBar = bonus;
    }
}

void BindMap(UI& ui, Binder& b, const Entry& look) {
    // The zone manager and the practice range are looked up on the UI's own object, so both must
    // have been added there before the screens are built. Either may be null.
    ZoneManager* zone = ui.GetComponent<ZoneManager>();
    PracticeRange* practice = ui.GetComponent<PracticeRange>();
    BindProgressBars(ui, b, look, zone);
    MapPanel* map = BindMapPanel(b, look, zone, practice);
    // Comes after the map panel because the range stores a pointer to it.
    if (practice) BindPracticeRange(b, *practice, map);
}

// An absent or unknown property is read as scale, and this choice also decides how KeyValue packs
// the numbers of the track's keys.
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
    // Numbers not given stay 0. For scale, [1.2] gives (1.2, 1.2, 1, 0) and [1.2, 0.8] gives (1.2,
    // 0.8, 1, 0); a third number is overwritten by 1. For "active", [1] gives (1, 0, 0, 0).
    glm::vec4 out(0.0f);
    // Values after the fourth are ignored. An empty list leaves zeros, which for scale means (0,
    // 0, 1, 0).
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
        // Skips this entry alone; the remaining animations are still added.
        if (!obj) continue;
        // An existing animator is reused, so several entries may name the same node and their
        // clips gather on one component.
        auto* animator = obj->GetComponent<Animator>();
        if (!animator) animator = &obj->AddComponent<Animator>();
        AnimClip clip;
        clip.name = a.Text("clip", "clip");
        clip.length = a.Number("length", 1.0f, content::Positive());
        clip.loop = a.Bool("loop", false);
        for (const Entry& t : a.List("tracks")) {
            AnimTrack track;
            track.path = t.Text("target", "");
            // Must be read before the keys, since their values are packed according to the
            // property.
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
        // The name is taken from the stored clip because the local one has just been moved from.
        // If several entries for one node are marked idle, the last one wins.
        if (a.Bool("idle", false)) animator->idleClip = animator->clips.back().name;
        // Set on the animator, not on the clip, and not cleared by later entries. One entry with
        // this flag therefore affects the other clips of the same node too.
        if (a.Bool("unscaled", false)) animator->useUnscaledTime = true;
    }
}

} // namespace

std::string ScreensAssetPath() { return AssetFolder::File("screens.json"); }

// Returns the loading panel, or nullptr when the file cannot be read, has no "root" or has no such
// node. In the first two cases no nodes are created.
GameObject* BuildScreens(UI& ui, const std::string& path) {
    Engine& engine = ui.engine();
    // Requested before the file is opened, so this happens even when the screens cannot be built.
    engine.System<Overlay>();
    content::Source file(path);
    if (!file.ok()) return nullptr;
    const Entry doc = file.Root();
    if (!doc.Require({"root"})) return nullptr;
    // Lives only until this function returns. The bound components keep pointers to the objects
    // and do not use the map.
    OverlayNodes nodes;
    GameObject* root = &BuildOverlayNode(engine.scene(), doc.Child("root"), nullptr, nodes);
    auto& canvas = root->AddComponent<Canvas>();
    canvas.referenceResolution = doc.Vec2("referenceResolution", canvas.referenceResolution, content::Positive());
    canvas.matchWidthOrHeight = doc.Number("match", canvas.matchWidthOrHeight, content::Between(0.0, 1.0));
    Binder binder(nodes, file.path());
    // Comes before the chest bar's animation below, which depends on the pointer that Bind sets.
    Bind(ui, binder);
    BindRewards(ui, binder, doc.Child("shop"), doc.Child("chest"));
    BindMap(ui, binder, doc.Child("map"));
    // Runs after the rewards are bound, so that an entry for the chest panel finds the animator
    // already there.
    AddAnimations(binder, doc);
    if (doc.Has("chestAnimation") && ui.endExpChest) AddChestAnimation(ui.endExpChest->gameObject(), doc.Child("chestAnimation"));
    if (GameObject* callout = binder.Node("Callout")) AddCalloutAnimation(ui, *callout);
    ReadCallouts(ui, doc.Child("callouts"));
    // Done once the tree is complete, so names in it are found in the map; names from other
    // canvases are found only if those were built earlier.
    CheckShownTogether(doc, nodes, engine);
    return binder.Node("LoadingPanel");
}

} // namespace gf
