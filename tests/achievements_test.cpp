// The achievements over the shop's fourth page: the reference moment and the two return waits, the
// games, sports, chests and coins goals, the covers and their texts, and the car each slot awards.
#include "platform/core/local_clock.h"
#include "platform/ui/image.h"
#include "rewards_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace gf {
namespace {

using testing::RewardsRig;
using Scene = RewardsRig::Scene;

constexpr int64_t kMs = Achievements::kTicksPerMs;
const int64_t kStart = LocalClock::FromUnixSeconds(1'780'000'000);  // some day in 2026

struct Panel {
    RewardsRig rig{"gf-achievements", Scene::ScreensOnly};
    int64_t now = kStart;
    int linesAtBoot = 0;  // log lines written up to the shop's opening

    // Boots on `save` and `prefs`, with the local clock at `now`, and opens the shop on its fourth page.
    void Open(const SaveData& save = SaveData{}, const std::function<void(Preferences&)>& prefs = nullptr) {
        rig.WriteSave(save);
        if (prefs) {
            Preferences p = rig.PrefsOnDisk();
            prefs(p);
        }
        rig.Boot();
        rig.achievements->localTicks = [this] { return now; };
        linesAtBoot = Log::LineCount();
        rig.OpenShop();
        rig.ToPage(3);
    }
    bool Covered(int slot) { return rig.Shown("AchievementCover" + std::to_string(slot)); }
    std::string Text(int slot) { return rig.TextOf("AchievementText" + std::to_string(slot)); }
    bool Car(int number) { return rig.gm->UnlockedCars()[static_cast<size_t>(number)]; }
};

void StoreReference(Preferences& p, uint64_t ticks) {
    p.SetInt("FirstPlay", 1);
    p.SetString("ReturnTomorrow", std::to_string(ticks));
}

TEST(Achievements, TheFirstShowingStoresTheReferenceMomentOnceAndCoversEverySlot) {
    Panel panel;
    panel.Open();
    EXPECT_EQ(panel.rig.Prefs().GetInt("FirstPlay"), 1);
    EXPECT_EQ(panel.rig.Prefs().GetString("ReturnTomorrow"), std::to_string(kStart));
    const char* texts[] = {"COME BACK TOMORROW",  "COME BACK IN 3 DAYS", "PLAY 0 / 50 GAMES",
                           "PLAY 0/ 200 GAMES",   "COMPLETE 1 SPORT",    "COMPLETE 3 SPORT",
                           "TOTAL OPEN CHESTS 0 / 50", "TOTAL 0 / 10000 COINS COLLECTED"};
    for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(panel.Covered(k)) << k;
        EXPECT_EQ(panel.Text(k), texts[k]);
    }
    // Away from the fourth page the covers go.
    panel.rig.ToPage(2);
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(panel.Covered(k));
        EXPECT_EQ(panel.Text(k), "");
    }
    // A day later the moment stays as it was first stored.
    panel.now += LocalClock::kTicksPerDay;
    panel.rig.Tap("ShopClose");
    panel.rig.OpenShop();
    EXPECT_EQ(panel.rig.Prefs().GetString("ReturnTomorrow"), std::to_string(kStart));
    EXPECT_TRUE(panel.Car(27));
    EXPECT_FALSE(panel.Car(28));
}

TEST(Achievements, AReturnWaitCountsOnlyOnceItsFloatMillisecondsExceedIt) {
    const struct {
        int64_t elapsedMs;
        bool oneDay, threeDays;
    } cases[] = {
        {0, false, false},
        {64'800'000, false, false},
        {64'800'002, false, false},  // rounds to 64,800,000 as a float
        {64'800'003, true, false},   // rounds to 64,800,004
        {259'200'008, true, false},  // rounds to 259,200,000
        {259'200'009, true, true},
        // A clock set back before the reference moment: no time has passed.
        {-1, false, false},
        {-400LL * 86'400'000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        Panel panel;
        panel.now = kStart + c.elapsedMs * kMs;
        panel.Open(SaveData{}, [](Preferences& p) { StoreReference(p, kStart); });
        EXPECT_EQ(panel.rig.achievements->isOneDay, c.oneDay);
        EXPECT_EQ(panel.rig.achievements->isThreeDays, c.threeDays);
        EXPECT_EQ(panel.Car(27), c.oneDay);
        EXPECT_EQ(panel.Car(28), c.threeDays);
        EXPECT_EQ(panel.Covered(0), !c.oneDay);
        EXPECT_EQ(panel.Covered(1), !c.threeDays);
        EXPECT_EQ(panel.rig.Prefs().GetString("ReturnTomorrow"), std::to_string(kStart));
    }
}

TEST(Achievements, AReferenceMomentThatIsNoNumberStartsAgainFromNowWithALogLine) {
    for (const char* stored : {"", "yesterday", "12x", "-5", "99999999999999999999999"}) {
        SCOPED_TRACE(stored);
        Panel panel;
        panel.Open(SaveData{}, [stored](Preferences& p) {
            p.SetInt("FirstPlay", 1);
            p.SetString("ReturnTomorrow", stored);
        });
        EXPECT_EQ(Log::LineCount(), panel.linesAtBoot + 1);
        EXPECT_NE(Log::LastLine().find("first-play moment"), std::string::npos) << Log::LastLine();
        EXPECT_EQ(panel.rig.Prefs().GetString("ReturnTomorrow"), std::to_string(kStart));
        EXPECT_FALSE(panel.Car(27));
        EXPECT_TRUE(panel.Covered(0));
    }
}

TEST(Achievements, GamesSportsChestsAndCoinsUnlockTheirCarsAndLiftTheirCovers) {
    const struct {
        const char* name;
        int games = 0;
        bool first = false, third = false;
        int chests = 0, coins = 0;
        std::vector<int> cars;       // unlocked among 29..34
        std::vector<int> uncovered;  // among slots 2..7
        std::vector<std::pair<int, const char*>> texts;
    } cases[] = {
        {"49 games", 49, false, false, 0, 0, {}, {}, {{2, "PLAY 49 / 50 GAMES"}, {3, "PLAY 49/ 200 GAMES"}}},
        {"50 games", 50, false, false, 0, 0, {29}, {2}, {{3, "PLAY 50/ 200 GAMES"}}},
        {"200 games", 200, false, false, 0, 0, {29, 30}, {2, 3}, {}},
        {"the first sport", 0, true, false, 0, 0, {31}, {4}, {{5, "COMPLETE 3 SPORT"}}},
        // The third without the first lifts its cover, yet its car waits for the first.
        {"the third sport alone", 0, false, true, 0, 0, {}, {5}, {{4, "COMPLETE 1 SPORT"}}},
        {"both sports", 0, true, true, 0, 0, {31, 32}, {4, 5}, {}},
        {"49 chests", 0, false, false, 49, 9999, {}, {}, {{6, "TOTAL OPEN CHESTS 49 / 50"}, {7, "TOTAL 9999 / 10000 COINS COLLECTED"}}},
        // Each slot awards its own car: the chests' car is 33, the coins' car 34.
        {"50 chests", 0, false, false, 50, 0, {33}, {6}, {}},
        {"10000 coins", 0, false, false, 0, 10000, {34}, {7}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        SaveData save;
        save.gamesPlayed = c.games;
        (*save.progress)[0] = c.first;
        (*save.progress)[2] = c.third;
        panel.Open(save, [&c](Preferences& p) {
            p.SetInt("Chests", c.chests);
            p.SetInt("TotalCoinsCollected", c.coins);
        });
        for (int car = 29; car <= 34; ++car) {
            const bool expected = std::find(c.cars.begin(), c.cars.end(), car) != c.cars.end();
            EXPECT_EQ(panel.Car(car), expected) << car;
            EXPECT_EQ(RewardsRig::OnDisk().unlockCars->at(static_cast<size_t>(car)), expected) << car;
        }
        for (int slot = 2; slot <= 7; ++slot) {
            const bool uncovered = std::find(c.uncovered.begin(), c.uncovered.end(), slot) != c.uncovered.end();
            EXPECT_EQ(panel.Covered(slot), !uncovered) << slot;
        }
        for (const auto& [slot, text] : c.texts) EXPECT_EQ(panel.Text(slot), text) << slot;
        // An uncovered slot shows the car it awarded.
        for (int slot : c.uncovered)
            if (std::find(c.cars.begin(), c.cars.end(), Achievements::kFirstCar + slot) != c.cars.end()) {
                EXPECT_TRUE(panel.rig.shop->shopSlots[static_cast<size_t>(slot)]->isUnlock) << slot;
            }
    }
}

TEST(Achievements, TheFiftiethChestUnlocksItsCarDuringItsOpeningAndCar34CanBeEarned) {
    Panel panel;
    SaveData save;
    save.coin = 1000;
    panel.Open(save, [](Preferences& p) {
        p.SetInt("Chests", 49);
        p.SetInt("TotalCoinsCollected", 9990);
    });
    EXPECT_FALSE(panel.Car(33));
    EXPECT_FALSE(panel.Car(34));
    panel.rig.Tap("ChestButton");
    panel.rig.Tap("ChestImage");
    EXPECT_TRUE(panel.Car(33));
    EXPECT_TRUE(panel.Car(34));  // the chest's coins carried the total past 10000
    EXPECT_EQ(panel.rig.Prefs().GetInt("Chests"), 50);
    // The shop shows the cars the next time it loads the fourth page.
    panel.rig.Tap("ChestClose");
    panel.rig.ToPage(3);
    EXPECT_FALSE(panel.Covered(6));
    EXPECT_FALSE(panel.Covered(7));
    EXPECT_TRUE(panel.rig.shop->shopSlots[6]->isUnlock);
    EXPECT_TRUE(panel.rig.shop->shopSlots[7]->isUnlock);
}

TEST(Achievements, ShowingThePanelAgainSavesNothingForACarAlreadyUnlocked) {
    Panel panel;
    SaveData save;
    save.gamesPlayed = 60;
    panel.Open(save);
    ASSERT_TRUE(panel.Car(29));
    struct stat first {};
    ASSERT_EQ(::stat(DataFolder::File("dat.sm").c_str(), &first), 0);
    panel.rig.Tap("ShopClose");
    panel.rig.OpenShop();
    panel.rig.ToPage(3);
    struct stat second {};
    ASSERT_EQ(::stat(DataFolder::File("dat.sm").c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << "the save file was written again";
}

} // namespace
} // namespace gf
