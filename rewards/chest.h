#pragma once
// The reward chest screen: a closed chest the player taps open; each reward slot then rolls coins
// in one of three sizes or a locked car of the first three shop tiers, credited at once.
//
// A chest the player has earned or paid for is owed until it is opened, and the debt lives in the
// preference store from the moment it arises, so closing the game never loses it. An opening
// writes its rolled rewards down before it credits them; a crash part-way is finished at the next
// start, so no reward is lost and none is paid twice.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"
#include "platform/render/sprite.h"

#include <optional>
#include <string>
#include <vector>

namespace gf {

class GameObject;
class Image;
class Random;
class ParticleSystem;
class Shop;
class Text;

class ChestSlot : public Component {
public:
    Ref<Image> slotImage;    // background, tinted with the reward's tier colour
    Ref<Image> rewardImage;  // coins or the car
    Ref<Text> textTMP;

    // The text shown is "+" followed by `text`.
    void Set(Color slotColor, Sprite rewardSprite, const std::string& text);
};

class Chest : public Component {
public:
    // Preference keys: chests opened (read by the achievements), chests owed and not yet opened,
    // and the rewards of an opening in progress.
    static constexpr const char* kOpenedKey = "Chests";
    static constexpr const char* kUnopenedKey = "UnopenedChests";
    static constexpr const char* kOpeningKey = "ChestOpening";

    // A slot tries for a car when r in [1, 101) is below this.
    static constexpr int kCarChance = 14;

    Ref<GameObject> glowOrbYellow;             // shown while closed
    Ref<ParticleSystem> treasureChestGlowRays;  // played when it opens
    Ref<Image> chestImage;
    std::vector<Sprite> chestSprites;           // 0 closed, 1 open
    Ref<Shop> shop;                             // tier colours, car pictures, page refresh, achievements
    std::vector<Ref<ChestSlot>> chestSlots;     // one reward each
    Ref<GameObject> newCar;                     // the new-car notice
    Sprite coinsSprite;
    // Shown while the chest is closed (the "tap to open" hint), and once it is open (the rewards and
    // the close control), so that the panel cannot be closed on a chest still owed.
    Ref<GameObject> closedHint;
    Ref<GameObject> rewardRow;
    Ref<GameObject> closeButton;

    bool isOpen = false;
    bool fromShop = false;

    // One more chest owed to the player, written down at once.
    void Grant();
    int Unopened() const;
    // Opens the panel on a closed chest when one is owed; fromShop: bought in the shop.
    void Show(bool fromShop);
    // The tap on the closed chest; later taps are ignored.
    void OnClickChest();
    // The close control: the panel goes, and comes back closed while more chests are owed.
    void OnClickClose();
    // At start-up: finishes an opening that the game stopped in, then offers any chest still owed.
    void ResumeAtStart();

    void OnEnable() override;

    // A slot's reward: coins, or a car.
    struct Reward {
        int coins = 0;
        int car = -1;
    };
    // One slot's roll: a locked car of the first three tiers with 13 %, coins otherwise (and when no
    // such car is left). `unlocked` holds one flag per car; the car drawn is marked in it, so the
    // next slot draws among the cars still locked.
    static Reward CalculateSlot(Random& random, std::vector<bool>& unlocked);

private:
    static Reward RandomGold(Random& random);
    static Reward RandomCar(Random& random, std::vector<bool>& unlocked);
    void PlusOpenedChest();
    void ShowReward(ChestSlot& slot, const Reward& reward);
    Color TierColor(int tier) const;
    void FinishOpening(const std::string& record);
};

} // namespace gf
