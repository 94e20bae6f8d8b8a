/*
 * Checks the conditions of eight rewards, hands out the car for each one met, and covers the slots
 * of those still open with a text saying what is missing. OnEnable reads the stored first-play
 * moment and the account, fills the result fields and unlocks cars; UpdateMoneyAndChest refreshes
 * the two stored totals and can be called again later. Show only reads those fields, so it has to
 * come after OnEnable, and Hide takes the covers off again.
 */
#include "rewards/achievements.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/local_clock.h"
#include "platform/core/log.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/player_account.h"

#include <charconv>

namespace gf {

namespace {

constexpr const char* kFirstPlay = "FirstPlay";
constexpr const char* kReturnTomorrow = "ReturnTomorrow";
constexpr const char* kChests = "Chests";
constexpr const char* kTotalCoins = "TotalCoinsCollected";

// Digits only, and within 64 bits.
bool ParseTicks(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars stops quietly at the first character that is no digit: "12x" gives 12 without an
    // error, and only the end check rejects it.
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end;
}

} // namespace

uint64_t Achievements::Now() const {
    const int64_t ticks = localTicks ? localTicks() : LocalClock::NowTicks();
    // A negative count cast to unsigned would become a huge moment, so it is taken as 0.
    return ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
}

void Achievements::OnEnable() {
    // The moment must be loaded before it is compared: returnTomorrow starts at 0, and time
    // counted from there would pass both waits at once.
    LoadReturnTomorrow();
    IsTomorrowReady();
    const PlayerAccount* account = PlayerAccount::Instance.get();
    gamesPlayed = account ? account->GamesPlayed() : 0;
    if (gamesPlayed >= maxGamesPlayedOne) {
        UnlockCar(kFirstCar + 2);
        if (gamesPlayed >= maxGamesPlayedTwo) UnlockCar(kFirstCar + 3);
    }
    completeOneSport = account && account->SportFinished(0);
    completeThreeSport = account && account->SportFinished(2);
    if (completeOneSport) {
        UnlockCar(kFirstCar + 4);
        if (completeThreeSport) UnlockCar(kFirstCar + 5);
    }
    UpdateMoneyAndChest();
}

void Achievements::LoadReturnTomorrow() {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    if (prefs.GetInt(kFirstPlay, 0) != 0) {
        const std::string stored = prefs.GetString(kReturnTomorrow);
        if (ParseTicks(stored, returnTomorrow)) return;
        returnTomorrow = Now();
        Log::Warn("achievements: the stored first-play moment \"" + stored.substr(0, 40) +
                  "\" is not a tick count; the return rewards count from now");
        // Stored as well, or the next start would meet the same bad text and begin the wait again.
        prefs.SetString(kReturnTomorrow, std::to_string(returnTomorrow));
        return;
    }
    returnTomorrow = Now();
    prefs.SetString(kReturnTomorrow, std::to_string(returnTomorrow));
    // Set after the moment, so a start that finds the flag can expect a stored moment.
    prefs.SetInt(kFirstPlay, 1);
}

void Achievements::IsTomorrowReady() {
    const uint64_t now = Now();
    // A clock set back before the reference moment counts as no time passed: the unsigned
    // difference would otherwise wrap around to thousands of years.
    const uint64_t elapsedMs = now > returnTomorrow ? (now - returnTomorrow) / kTicksPerMs : 0;
    const float x = static_cast<float>(elapsedMs);
    // Strictly more than the wait is needed: at exactly 64,800,000 ms the result is 0 and the car
    // stays locked, at 64,801,000 ms it is -1 and the car is unlocked.
    if ((msToWaitOneDay - x) / 1000.0f < 0.0f) {
        UnlockCar(kFirstCar + 0);
        isOneDay = true;
    }
    if ((msToWaitThreeDay - x) / 1000.0f < 0.0f) {
        UnlockCar(kFirstCar + 1);
        isThreeDays = true;
    }
}

void Achievements::UpdateMoneyAndChest() {
    auto& prefs = engine().System<PreferenceStore>().prefs();
    chestOpen = prefs.GetInt(kChests, 0);
    if (chestOpen >= chestOpenMax) UnlockCar(kFirstCar + 6);
    moneyCollected = prefs.GetInt(kTotalCoins, 0);
    if (moneyCollected >= moneyCollectedMax) UnlockCar(kFirstCar + 7);
}

// Does nothing without an account, for a number outside the car list or for a car already
// unlocked, so the checks can run repeatedly without saving again.
void Achievements::UnlockCar(int number) {
    PlayerAccount* account = PlayerAccount::Instance.get();
    if (!account) return;
    const std::vector<bool> cars = account->UnlockedCars();
    if (number >= 0 && number < static_cast<int>(cars.size()) && !cars[static_cast<size_t>(number)])
        account->SaveOpenCar(number);
}

void Achievements::ShowCover(size_t slot, bool shown) {
    // The cover goes with its decoration, so the whole object is switched.
    if (slot < achivSlotsImage.size() && achivSlotsImage[slot]) {
        GameObject& cover = achivSlotsImage[slot]->gameObject();
        if (cover.activeSelf() != shown) cover.SetActive(shown);
    }
}

void Achievements::Cover(int slot, const std::string& text) {
    ShowCover(static_cast<size_t>(slot), true);
    if (slot < static_cast<int>(achivSlotsTMP.size()) && achivSlotsTMP[static_cast<size_t>(slot)])
        achivSlotsTMP[static_cast<size_t>(slot)]->SetText(text);
}

// Only adds covers; one put up earlier stays until Hide, even if its condition has been met since.
void Achievements::Show() {
    using std::to_string;
    if (!isOneDay) Cover(0, "COME BACK TOMORROW");
    if (!isThreeDays) Cover(1, "COME BACK IN 3 DAYS");
    if (gamesPlayed < maxGamesPlayedOne) Cover(2, "PLAY " + to_string(gamesPlayed) + " / " + to_string(maxGamesPlayedOne) + " GAMES");
    if (gamesPlayed < maxGamesPlayedTwo) Cover(3, "PLAY " + to_string(gamesPlayed) + "/ " + to_string(maxGamesPlayedTwo) + " GAMES");
    if (!completeOneSport) Cover(4, "COMPLETE 1 SPORT");
    if (!completeThreeSport) Cover(5, "COMPLETE 3 SPORT");
    if (chestOpen < chestOpenMax) Cover(6, "TOTAL OPEN CHESTS " + to_string(chestOpen) + " / " + to_string(chestOpenMax));
    if (moneyCollected < moneyCollectedMax)
        Cover(7, "TOTAL " + to_string(moneyCollected) + " / " + to_string(moneyCollectedMax) + " COINS COLLECTED");
}

void Achievements::Hide() {
    // The text list sets the count, so each cover needs an entry there, even an empty one;
    // ShowCover ignores slots beyond the image list.
    for (size_t k = 0; k < achivSlotsTMP.size(); ++k) {
        ShowCover(k, false);
        if (achivSlotsTMP[k]) achivSlotsTMP[k]->SetText("");
    }
}

} // namespace gf
