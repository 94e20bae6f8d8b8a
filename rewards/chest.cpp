/*
 * Keeps count of the chests the player is owed and opens them one at a time for random coins or
 * cars. Grant raises the stored count, Show brings up the panel while something is owed, and
 * OnClickChest rolls a reward for each slot, writes the rolls down, credits them and then deletes
 * that record. A record still there at the next start means that an opening was cut short, and
 * ResumeAtStart has FinishOpening complete it before the next chest is shown. The counts and the
 * record live in the stored preferences, while coins and cars go through the player account.
 */
#include "rewards/chest.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/achievements.h"
#include "rewards/player_account.h"
#include "rewards/shop.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace gf {

namespace {

void ShowPiece(const Ref<GameObject>& obj, bool shown) {
    if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

// The shop's page (tier) of the coin sizes: 200-250 coins look legendary, 90-140 epic, the rest rare.
constexpr int kLegendaryTier = 2, kEpicTier = 1, kRareTier = 0;

} // namespace

void ChestSlot::Set(Color slotColor, Sprite rewardSprite, const std::string& text) {
    if (slotImage) slotImage->color = slotColor;
    if (rewardImage) rewardImage->sprite = rewardSprite;
    if (textTMP) textTMP->SetText("+" + text);
}

// ---- chests owed

int Chest::Unopened() const { return engine().System<PreferenceStore>().prefs().GetInt(kUnopenedKey, 0); }

void Chest::Grant() {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    // A negative stored count is taken as 0 first, so -2 becomes 1 and the new chest is really
    // owed.
    prefs.SetInt(kUnopenedKey, std::max(0, prefs.GetInt(kUnopenedKey, 0)) + 1);
}

void Chest::Show(bool boughtInShop) {
    // Nothing is owed when a delayed showing arrives after its chest was opened already.
    if (Unopened() <= 0) return;
    // Remembered until the chest is opened, when it decides whether the newCar piece is shown.
    fromShop = boughtInShop;
    ShowPiece(&gameObject(), true);
}

void Chest::OnEnable() {
    isOpen = false;
    if (chestImage && !chestSprites.empty()) chestImage->sprite = chestSprites[0];
    ShowPiece(glowOrbYellow, true);
    ShowPiece(closedHint, true);
    ShowPiece(rewardRow, false);
    ShowPiece(closeButton, false);
    ShowPiece(newCar, false);
}

void Chest::OnClickClose() {
    ShowPiece(newCar, false);
    // Show leaves an active object alone, so the panel must go off first to be switched on afresh.
    gameObject().SetActive(false);
    // The next chest owed, if any, comes up closed.
    Show(false);
}

// ---- opening

Color Chest::TierColor(int tier) const {
    if (!shop || tier < 0 || tier >= static_cast<int>(shop->rarityColor.size())) return Colors::White;
    return shop->rarityColor[static_cast<size_t>(tier)];
}

Chest::Reward Chest::CalculateSlot(Random& random, std::vector<bool>& unlocked) {
    // The upper bound of Range is exclusive, so r runs from 1 to 100 and a car comes up on
    // kCarChance - 1 of the 100 values.
    const int r = random.Range(1, 101);
    if (r < kCarChance) return RandomCar(random, unlocked);
    return RandomGold(random);
}

Chest::Reward Chest::RandomGold(Random& random) {
    // Of the 168 values, 20 give 200-250 coins, 26 (21 to 46) give 90-140 and 122 give 25-50. No
    // amount may be 0 or less, because FinishOpening rejects a record with such a reward.
    const int g = random.Range(1, 169);
    Reward reward;
    if (g <= 20) reward.coins = random.Range(200, 251);
    else if (g <= 46) reward.coins = random.Range(90, 141);
    else reward.coins = random.Range(25, 51);
    return reward;
}

Chest::Reward Chest::RandomCar(Random& random, std::vector<bool>& unlocked) {
    // The last eight cars are the unique ones: achievements award them, chests never do.
    std::vector<int> candidates;
    for (int car = 0; car + 8 < static_cast<int>(unlocked.size()); ++car)
        if (!unlocked[static_cast<size_t>(car)]) candidates.push_back(car);
    // Once every car a chest may give is unlocked, the slot pays coins instead, so it is not left
    // empty.
    if (candidates.empty()) return RandomGold(random);
    const int pick = candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];
    unlocked[static_cast<size_t>(pick)] = true;  // the next slot draws among the cars still locked
    Reward reward;
    reward.car = pick;
    return reward;
}

void Chest::ShowReward(ChestSlot& slot, const Reward& reward) {
    if (reward.car >= 0) {
        const int tier = shop ? shop->ReturnRarityColor(reward.car) : 0;
        Sprite picture = shop && shop->carSprites ? shop->carSprites(reward.car) : Sprite();
        slot.Set(TierColor(tier), picture, "new car");
        return;
    }
    // The limits are the lower ends of the two higher ranges in RandomGold; if those ranges
    // change, these must follow.
    const int tier = reward.coins >= 200 ? kLegendaryTier : (reward.coins >= 90 ? kEpicTier : kRareTier);
    slot.Set(TierColor(tier), coinsSprite, std::to_string(reward.coins));
}

void Chest::PlusOpenedChest() {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    prefs.SetInt(kOpenedKey, prefs.GetInt(kOpenedKey, 0) + 1);
}

void Chest::OnClickChest() {
    if (isOpen) return;
    PlayerAccount* account = PlayerAccount::Instance.get();
    auto& prefs = engine().System<PreferenceStore>().prefs();
    const int owed = Unopened();
    if (owed <= 0) {
        Log::Warn("chest: tapped with no chest owed; the panel closes");
        gameObject().SetActive(false);
        return;
    }
    // Checked before anything changes, so the chest stays owed and can be tapped again.
    if (!account || chestSlots.empty()) {
        Log::Warn(!account ? "chest: no game manager to credit the rewards; the chest stays closed for later"
                           : "chest: the panel has no reward slots; the chest stays closed for later");
        return;
    }
    isOpen = true;
    ShowPiece(glowOrbYellow, false);
    if (chestImage && chestSprites.size() > 1) chestImage->sprite = chestSprites[1];
    if (treasureChestGlowRays) treasureChestGlowRays->Play();
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("open");
    engine().System<Audio>().PlaySound("chest_open");
    ShowPiece(closedHint, false);
    ShowPiece(rewardRow, true);
    ShowPiece(closeButton, true);

    // Every slot rolls first; the rolls are written down before anything is credited.
    std::vector<bool> unlocked = account->UnlockedCars();
    std::vector<Reward> rewards;
    for (size_t i = 0; i < chestSlots.size(); ++i) rewards.push_back(CalculateSlot(engine().random(), unlocked));
    // Holds the values from before the opening, which FinishOpening compares with the stored ones
    // to see which steps were done.
    nlohmann::json record{{"coins", account->Coins()},
                          {"unopened", owed},
                          {"opened", prefs.GetInt(kOpenedKey, 0)},
                          {"rewards", nlohmann::json::array()}};
    for (const Reward& r : rewards)
        record["rewards"].push_back(r.car >= 0 ? nlohmann::json{{"car", r.car}} : nlohmann::json{{"coins", r.coins}});
    // The record goes in before the count goes down. The other way round, a stop in between would
    // cost the player the chest with nothing to restore it from.
    prefs.SetString(kOpeningKey, record.dump());
    prefs.SetInt(kUnopenedKey, owed - 1);

    bool gotCar = false;
    for (size_t i = 0; i < rewards.size(); ++i) {
        const Reward& r = rewards[i];
        if (ChestSlot* slot = chestSlots[i].get()) ShowReward(*slot, r);
        if (r.car >= 0) {
            account->SaveOpenCar(r.car);
            gotCar = true;
        } else {
            account->PlusCoin(r.coins);
        }
    }
    if (gotCar && !fromShop) ShowPiece(newCar, true);
    if (shop && shop->gameObject().activeInHierarchy()) shop->LoadButtons();
    PlusOpenedChest();
    // Deleted only after the opened count is raised: until then a stop can still be made good from
    // the record.
    prefs.DeleteKey(kOpeningKey);
    if (shop && shop->achievements) shop->achievements->UpdateMoneyAndChest();
}

// ---- after a crash

void Chest::ResumeAtStart() {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    // Finishing comes first because it may lower the count: a single interrupted chest would
    // otherwise be shown as still owed.
    if (prefs.HasKey(kOpeningKey)) FinishOpening(prefs.GetString(kOpeningKey));
    if (Unopened() > 0) Show(false);
}

// The opening wrote: the balance before it, the chests owed and opened before it, and its rewards.
// Each step after that leaves a trace (one chest less owed, coins and cars credited in slot order,
// one chest more opened), so the steps that did not happen can be told apart and done now.
void Chest::FinishOpening(const std::string& text) {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    PlayerAccount* account = PlayerAccount::Instance.get();
    if (!account) return;  // kept for a start that has a game manager
    // The last argument turns exceptions off: broken text gives a discarded value, which fails the
    // is_object test below.
    const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    std::vector<Reward> rewards;
    bool readable = record.is_object() && record.contains("rewards") && record["rewards"].is_array();
    // Each test rests on the one before it, since reading a missing key of a const object is
    // undefined.
    for (const auto& key : {"coins", "unopened", "opened"})
        readable = readable && record.contains(key) && record[key].is_number_integer();
    if (readable) {
        for (const auto& r : record["rewards"]) {
            Reward reward;
            if (r.contains("car") && r["car"].is_number_integer()) reward.car = r["car"].get<int>();
            else if (r.contains("coins") && r["coins"].is_number_integer() && r["coins"].get<int>() > 0) reward.coins = r["coins"].get<int>();
            else readable = false;
            rewards.push_back(reward);
        }
    }
    if (!readable) {
        Log::Error("chest: the record of an interrupted opening is unreadable (" + text.substr(0, 80) +
                   "); it is dropped and no reward is credited for it");
        prefs.DeleteKey(kOpeningKey);
        return;
    }
    const int owedBefore = record["unopened"].get<int>();
    // An unchanged count means the stop came before the chest was taken off; a different one is
    // left as it is.
    if (Unopened() == owedBefore && owedBefore > 0) prefs.SetInt(kUnopenedKey, owedBefore - 1);

    // Coins went in slot order, each amount positive: the balance shows how far the credits got.
    const int64_t balance = account->Coins();
    int64_t credited = record["coins"].get<int>();
    const std::vector<bool> unlocked = account->UnlockedCars();
    int late = 0;
    for (const Reward& r : rewards) {
        if (r.car >= 0) {
            const bool done = r.car < static_cast<int>(unlocked.size()) && unlocked[static_cast<size_t>(r.car)];
            if (!done) {
                account->SaveOpenCar(r.car);
                ++late;
            }
        } else if (credited + r.coins <= balance) {
            credited += r.coins;
        } else {
            account->PlusCoin(r.coins);
            ++late;
        }
    }
    const int openedBefore = record["opened"].get<int>();
    // Raised only if still at the old value, so a stop between the count and the deletion does not
    // count the chest twice.
    if (prefs.GetInt(kOpenedKey, 0) == openedBefore) prefs.SetInt(kOpenedKey, openedBefore + 1);
    prefs.DeleteKey(kOpeningKey);
    Log::Warn("chest: the game stopped while a chest was being opened; " + std::to_string(late) + " of its " +
              std::to_string(rewards.size()) + " rewards are credited now");
}

} // namespace gf
