#pragma once
// The eight achievements that award the unique cars of the shop's fourth page, and the covers over
// that page's slots that say what is still missing.
//
//   slot  condition                                    car
//   0     18 hours since the reference moment          27
//   1     72 hours since the reference moment          28
//   2     50 games played                              29
//   3     200 games played                             30
//   4     the first sport complete                     31
//   5     the third sport complete, and the first      32
//   6     50 chests opened                             33
//   7     10000 coins collected in total               34
//
// Slot k awards car 27 + k, so the slot that is uncovered is the car that is unlocked.
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gf {

class Image;
class Text;

class Achievements : public Component {
public:
    static constexpr int kSlots = 8;
    static constexpr int kFirstCar = 27;  // slot k awards car kFirstCar + k
    static constexpr int64_t kTicksPerMs = 10'000;

    std::vector<Ref<Image>> achivSlotsImage;  // one cover per slot, shown with its object
    std::vector<Ref<Text>> achivSlotsTMP;     // one text per slot

    uint64_t returnTomorrow = 0;  // the reference moment, in 100 ns ticks since 1 January of year 1
    const float msToWaitOneDay = 64'800'000.0f;     // 18 hours
    const float msToWaitThreeDay = 259'200'000.0f;  // 72 hours
    bool isOneDay = false;
    bool isThreeDays = false;
    bool completeOneSport = false;
    bool completeThreeSport = false;
    int gamesPlayed = 0;
    const int maxGamesPlayedOne = 50;
    const int maxGamesPlayedTwo = 200;
    int chestOpen = 0;
    const int chestOpenMax = 50;
    int moneyCollected = 0;
    const int moneyCollectedMax = 10000;

    // The local clock in ticks; the real one unless a test sets another.
    std::function<int64_t()> localTicks;

    void OnEnable() override;
    void Show();
    void Hide();
    void UpdateMoneyAndChest();

private:
    void LoadReturnTomorrow();
    void IsTomorrowReady();
    void UnlockCar(int number);
    uint64_t Now() const;
    void Cover(int slot, const std::string& text);
    void ShowCover(size_t slot, bool shown);
};

} // namespace gf
