// The reward chest: the odds of its slots, an opening on the panel, the new-car notice, the chests
// owed across restarts and an opening that the game stopped in.
#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "platform/core/random.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/ui/image.h"
#include "rewards_rig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <numeric>
#include <vector>

namespace gf {
namespace {

using testing::RewardsRig;
using Scene = RewardsRig::Scene;

// Pearson's statistic of observed counts against expected shares.
double Pearson(const std::vector<int>& observed, const std::vector<double>& shares) {
    // The 0.0 start makes the sum a double, so the expected counts below keep their fractions.
    const double n = std::accumulate(observed.begin(), observed.end(), 0.0);
    double chi = 0.0;
    for (size_t i = 0; i < observed.size(); ++i) {
        // The count that n draws should give slot i. Every share has to be above zero, since e is
        // the divisor on the next line, and shares needs an entry for each observed count.
        const double e = n * shares[i];
        chi += (observed[i] - e) * (observed[i] - e) / e;
    }
    return chi;
}
// The statistic that chance exceeds once in a thousand, by degrees of freedom.
double CriticalAtOneInAThousand(size_t df) {
    // The index is the degrees of freedom, so entry 0 only fills the place. The tests here compare
    // against 13.82 for three bins and 16.27 for four.
    static const double table[] = {0, 10.83, 13.82, 16.27, 18.47, 20.52};
    return df < std::size(table) ? table[df] : 1e9;
}

// The order matters: the values index the tallies below, and the coins-only test subtracts
// kLegendary to turn the last three into 0, 1 and 2.
enum Kind { kCar, kLegendary, kEpic, kRare };
Kind KindOf(const Chest::Reward& r) {
    if (r.car >= 0) return kCar;
    // The cutoffs are the lower ends of the two upper ranges: 250 and 200 count as legendary, 140
    // and 90 as epic, 50 and 25 as rare. Nothing is paid between the ranges, which the next test
    // checks.
    return r.coins >= 200 ? kLegendary : (r.coins >= 90 ? kEpic : kRare);
}

std::vector<bool> OnlyCarZero() {
    std::vector<bool> cars(35, false);
    cars[0] = true;
    return cars;
}

TEST(ChestRolls, ASlotTriesForACarOneTimeInAboutEightAndOtherwisePaysCoinsInThreeSizes) {
    Random random(77);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 60000; ++i) {
        // CalculateSlot marks a drawn car in the flags it is given, so every roll starts from a
        // fresh set. With one shared set the locked cars would run out and the odds would drift
        // towards coins.
        std::vector<bool> cars = OnlyCarZero();
        ++seen[KindOf(Chest::CalculateSlot(random, cars))];
    }
    // What the 0.13 for a car leaves is split by the weights 20, 26 and 122 out of 168, which
    // gives about 0.104, 0.135 and 0.632. The four shares add up to 1.
    const double coin = 0.87;
    const std::vector<double> shares{0.13, coin * 20 / 168, coin * 26 / 168, coin * 122 / 168};
    // Four bins with a fixed total leave three degrees of freedom.
    EXPECT_LT(Pearson(seen, shares), CriticalAtOneInAThousand(3)) << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
}

TEST(ChestRolls, WithTheFirstThreeTiersUnlockedEverySlotPaysCoinsOfTheThreeRanges) {
    Random random(78);
    std::vector<bool> all(35, false);
    // Cars 27 to 34 stay locked, so the test also shows that a slot pays coins rather than handing
    // out one of those.
    for (int c = 0; c < 27; ++c) all[static_cast<size_t>(c)] = true;
    std::vector<int> seen(3, 0);
    std::map<int, int> amounts;
    for (int i = 0; i < 60000; ++i) {
        std::vector<bool> cars = all;
        const Chest::Reward r = Chest::CalculateSlot(random, cars);
        // This has to be an ASSERT: for a car, the index two lines down would be kCar -
        // kLegendary, which is -1.
        ASSERT_EQ(r.car, -1);
        ASSERT_EQ(cars, all);
        ++seen[KindOf(r) - kLegendary];
        ++amounts[r.coins];
    }
    EXPECT_LT(Pearson(seen, {20.0 / 168, 26.0 / 168, 122.0 / 168}), CriticalAtOneInAThousand(2));
    // Every amount of each range turns up, both ends included, and nothing between or beyond.
    std::vector<int> expected;
    // Built in ascending order, because the map below yields its keys sorted. The ranges hold 26,
    // 51 and 51 amounts, 128 in all.
    for (const auto& [lo, hi] : {std::pair{25, 50}, std::pair{90, 140}, std::pair{200, 250}})
        for (int v = lo; v <= hi; ++v) expected.push_back(v);
    std::vector<int> got;
    for (const auto& [v, n] : amounts) got.push_back(v);
    EXPECT_EQ(got, expected);
    // The comparison above already rules these out; naming the neighbours of each range makes a
    // slipped bound easy to spot in the output.
    for (int never : {24, 51, 89, 141, 199, 251}) EXPECT_EQ(amounts.count(never), 0u) << never;
}

TEST(ChestRolls, ACarIsDrawnEvenlyAmongTheLockedCarsOfTheFirstThreeTiersAndNeverAUniqueOne) {
    Random random(79);
    // Everything starts unlocked, then four cars of the first three tiers and all of 27 to 34 are
    // locked again, so the draw has both allowed and forbidden cars to pick from.
    std::vector<bool> start(35, true);
    // With nine cars to a tier these fall in tiers 0, 1, 1 and 2, and 9, 17 and 26 sit on the
    // edges of theirs.
    const std::vector<int> locked{3, 9, 17, 26};
    for (int c : locked) start[static_cast<size_t>(c)] = false;
    for (int c = 27; c < 35; ++c) start[static_cast<size_t>(c)] = false;
    std::vector<int> seen(locked.size(), 0);
    int cars = 0;
    // Counts cars instead of rolls, so the sample has a fixed size of 8000, or 2000 expected for
    // each locked car. At 0.13 a roll that takes about 61,500 rolls.
    while (cars < 8000) {
        std::vector<bool> flags = start;
        const Chest::Reward r = Chest::CalculateSlot(random, flags);
        if (r.car < 0) continue;
        ++cars;
        const auto at = std::find(locked.begin(), locked.end(), r.car);
        // Stops the test here, because a car outside the list would make the index into seen run
        // past its end.
        ASSERT_NE(at, locked.end()) << r.car;
        EXPECT_TRUE(flags[static_cast<size_t>(r.car)]);  // marked, so the next slot draws among the rest
        ++seen[static_cast<size_t>(at - locked.begin())];
    }
    EXPECT_LT(Pearson(seen, std::vector<double>(locked.size(), 0.25)), CriticalAtOneInAThousand(3));
}

// ---- the panel

struct Opened {
    // The sum of the amounts written on the slots, which OpenOnPanel checks against the rise of
    // the balance.
    int coins = 0;  // credited
    std::vector<int> cars;
};

// Taps a chest open and reads what each slot shows.
Opened OpenOnPanel(RewardsRig& rig) {
    // Expects a closed chest on a visible panel. The balance and the car flags are copied before
    // the tap, because the tap itself credits the rewards.
    Opened got;
    const int before = GameManager::Coin;
    const std::vector<bool> carsBefore = rig.gm->UnlockedCars();
    rig.Tap("ChestImage");
    for (size_t i = 0; i < rig.chest->chestSlots.size(); ++i) {
        const std::string& text = rig.chest->chestSlots[i]->textTMP->text;
        // The text does not tell which car it is; that comes from comparing the flags before and
        // after.
        if (text == "+new car") continue;
        EXPECT_EQ(text.substr(0, 1), "+");
        EXPECT_EQ(rig.chest->chestSlots[i]->rewardImage->sprite, rig.chest->coinsSprite);
        // Drops the plus sign, so "+40" adds 40.
        got.coins += std::stoi(text.substr(1));
    }
    const std::vector<bool> carsAfter = rig.gm->UnlockedCars();
    for (size_t c = 0; c < carsAfter.size(); ++c)
        if (carsAfter[c] && !carsBefore[c]) got.cars.push_back(static_cast<int>(c));
    // What the slots promise is exactly what the balance gained.
    EXPECT_EQ(GameManager::Coin - before, got.coins);
    return got;
}

TEST(Chest, TheTapOpensItCreditsEverySlotAndCountsItOnceBeforeTheAchievementsReadTheCounters) {
    RewardsRig rig("gf-chest-open", Scene::ScreensOnly);
    rig.Boot();
    rig.chest->Show(false);
    EXPECT_FALSE(rig.Shown("ChestPanel")) << "nothing is owed";
    rig.ui->ShowChestPanel(0.65f, false);
    EXPECT_EQ(rig.PrefsOnDisk().GetInt(Chest::kUnopenedKey), 1);  // owed at once, before the panel shows
    // Still inside the delay of 0.65 s; the 0.2 s that follow bring the total to 0.8 s and the
    // panel up.
    rig.Run(0.6);
    EXPECT_FALSE(rig.Shown("ChestPanel"));
    rig.Run(0.2);
    ASSERT_TRUE(rig.Shown("ChestPanel"));
    EXPECT_FALSE(rig.chest->isOpen);
    EXPECT_TRUE(rig.Shown("ChestGlow"));
    EXPECT_TRUE(rig.Shown("ChestHint"));
    EXPECT_FALSE(rig.Shown("ChestRewards"));
    EXPECT_FALSE(rig.Shown("ChestClose"));
    EXPECT_EQ(rig.chest->chestImage->sprite, rig.chest->chestSprites[0]);

    const Opened got = OpenOnPanel(rig);
    EXPECT_TRUE(rig.chest->isOpen);
    EXPECT_FALSE(rig.Shown("ChestGlow"));
    EXPECT_EQ(rig.chest->chestImage->sprite, rig.chest->chestSprites[1]);
    EXPECT_TRUE(rig.chest->treasureChestGlowRays->IsAlive());
    EXPECT_EQ(rig.chest->GetComponent<Animator>()->currentClip(), "open");
    EXPECT_TRUE(rig.Shown("ChestRewards"));
    EXPECT_TRUE(rig.Shown("ChestClose"));
    EXPECT_EQ(rig.TextOf("ChestCoinLabel"), std::to_string(GameManager::Coin));
    EXPECT_EQ(rig.Prefs().GetInt("Chests"), 1);
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoinsCollected"), got.coins);
    // The achievements hold the new totals right after the tap, which works only if the counters
    // are raised before they are read.
    EXPECT_EQ(rig.achievements->chestOpen, 1);
    EXPECT_EQ(rig.achievements->moneyCollected, got.coins);
    EXPECT_EQ(rig.chest->Unopened(), 0);
    // The record of an opening exists only while one is under way; left behind, it would be taken
    // up again at the next start.
    EXPECT_FALSE(rig.Prefs().HasKey(Chest::kOpeningKey));
    EXPECT_EQ(RewardsRig::OnDisk().coin, GameManager::Coin);

    // A second tap on the open chest changes nothing and counts nothing.
    const int coins = GameManager::Coin;
    // Copied before the second tap, so that a fresh roll would show up as a changed text.
    std::vector<std::string> texts;
    for (auto& slot : rig.chest->chestSlots) texts.push_back(slot->textTMP->text);
    rig.Tap("ChestImage");
    EXPECT_EQ(GameManager::Coin, coins);
    EXPECT_EQ(rig.Prefs().GetInt("Chests"), 1);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(rig.chest->chestSlots[i]->textTMP->text, texts[i]);

    rig.Tap("ChestClose");
    EXPECT_FALSE(rig.Shown("ChestPanel"));
}

TEST(Chest, ANewCarShowsTheNoticeOnlyWhenTheChestWasNotBoughtInTheShop) {
    RewardsRig rig("gf-chest-notice", Scene::ScreensOnly);
    rig.Boot();
    // Both passes share one rig, so the cars won in the first stay unlocked in the second.
    for (bool fromShop : {false, true}) {
        SCOPED_TRACE(fromShop);
        bool sawCar = false;
        // Opens chests until one holds a car. With three slots at 0.13 each, 60 chests without any
        // car have a chance of about one in 10^11.
        for (int chest = 0; chest < 60 && !sawCar; ++chest) {
            // Show brings up only a chest that is owed, so each round grants one first.
            rig.chest->Grant();
            rig.chest->Show(fromShop);
            const Opened got = OpenOnPanel(rig);
            sawCar = !got.cars.empty();
            EXPECT_EQ(rig.Shown("NewCarNotice"), sawCar && !fromShop);
            for (size_t i = 0; i < rig.chest->chestSlots.size() && sawCar; ++i) {
                const ChestSlot& slot = *rig.chest->chestSlots[i];
                if (slot.textTMP->text != "+new car") continue;
                EXPECT_TRUE(slot.rewardImage->sprite);
                EXPECT_NE(slot.rewardImage->sprite, rig.chest->coinsSprite);
                // Nine cars share a tier and its colour: car 17 gives 17 / 9 = 1. The front of the
                // list is the lowest car number won.
                EXPECT_EQ(slot.slotImage->color, rig.shop->rarityColor[static_cast<size_t>(got.cars.front() / 9)]);
            }
            for (int car : got.cars) EXPECT_LT(car, 27);
            rig.Tap("ChestClose");
            EXPECT_FALSE(rig.Shown("NewCarNotice"));
        }
        EXPECT_TRUE(sawCar);
    }
}

TEST(Chest, WithTheFirstThreeTiersUnlockedAChestPaysCoinsInEverySlot) {
    RewardsRig rig("gf-chest-full", Scene::ScreensOnly);
    SaveData d;
    for (int c = 0; c < 27; ++c) (*d.unlockCars)[static_cast<size_t>(c)] = true;
    // The save has to be on disk before Boot, which reads it.
    rig.WriteSave(d);
    rig.Boot();
    for (int i = 0; i < 8; ++i) {
        rig.chest->Grant();
        rig.chest->Show(false);
        const Opened got = OpenOnPanel(rig);
        EXPECT_TRUE(got.cars.empty());
        // The lowest amount is 25, so three slots pay at least 75.
        EXPECT_GE(got.coins, 25 * 3);
        rig.Tap("ChestClose");
    }
    EXPECT_EQ(rig.UnlockedCount(), 27);
}

TEST(Chest, AChestOwedIsOfferedAgainAfterARestartUntilItIsOpened) {
    RewardsRig rig("gf-chest-restart", Scene::ScreensOnly);
    SaveData d;
    d.coin = 1000;
    rig.WriteSave(d);
    rig.Boot();
    // One from the chest bar, closed before its panel came up; one bought in the shop, never opened.
    rig.ui->ShowChestPanel(0.65f, false);
    // Only 0.1 s of the 0.65 s delay passes, so this chest is owed without having been seen.
    rig.Run(0.1);
    rig.OpenShop();
    rig.Tap("ChestButton");
    ASSERT_TRUE(rig.Shown("ChestPanel"));
    // A second Boot stands for the restart: what the game knows afterwards comes from the disk.
    rig.Boot();
    // The shop chest cost 500 of the 1000, and the restart neither refunds it nor charges it
    // again.
    EXPECT_EQ(GameManager::Coin, 500);
    EXPECT_TRUE(rig.Shown("ChestPanel"));
    EXPECT_FALSE(rig.chest->isOpen);
    // Where a chest came from is not kept: after a restart both are offered as ordinary ones.
    EXPECT_FALSE(rig.chest->fromShop);
    EXPECT_EQ(rig.chest->Unopened(), 2);

    OpenOnPanel(rig);
    EXPECT_EQ(rig.chest->Unopened(), 1);
    rig.Tap("ChestClose");
    // The next one comes up closed.
    EXPECT_TRUE(rig.Shown("ChestPanel"));
    EXPECT_FALSE(rig.chest->isOpen);
    EXPECT_FALSE(rig.Shown("ChestClose"));
    OpenOnPanel(rig);
    rig.Tap("ChestClose");
    EXPECT_FALSE(rig.Shown("ChestPanel"));
    EXPECT_EQ(rig.Prefs().GetInt("Chests"), 2);

    rig.Boot();
    EXPECT_FALSE(rig.Shown("ChestPanel"));
    EXPECT_EQ(rig.chest->Unopened(), 0);
}

// The record an opening writes before it credits anything, and how far it got before the game
// stopped: every case ends, after the next start, with the whole chest credited once.
TEST(Chest, AnOpeningTheGameStoppedInIsFinishedOnceAtTheNextStart) {
    // The three numbers are those from before the opening, so the end follows from the record
    // alone: 100 + 40 + 90 = 230 coins, one chest owed, eight opened and car 5 unlocked.
    const nlohmann::json record{{"coins", 100},
                                {"unopened", 2},
                                {"opened", 7},
                                {"rewards", {{{"coins", 40}}, {{"car", 5}}, {{"coins", 90}}}}};
    // Each row lies one or more steps further along the order of the writes: the owed count, the
    // rewards from first to last, then the count of opened chests. The record goes last.
    const struct Case {
        const char* name;
        int coins, unopened, opened;
        bool carDone;
    } cases[] = {
        {"just written", 100, 2, 7, false},
        {"one chest less owed", 100, 1, 7, false},
        {"first coins in", 140, 1, 7, false},
        {"the car in too", 140, 1, 7, true},
        {"every reward in", 230, 1, 7, true},
        {"counted, record left", 230, 1, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewardsRig rig("gf-chest-finish", Scene::ScreensOnly);
        SaveData d;
        d.coin = c.coins;
        (*d.unlockCars)[5] = c.carDone;
        rig.WriteSave(d);
        {
            // This handle goes out of scope before Boot reads the same preferences.
            Preferences prefs = rig.PrefsOnDisk();
            prefs.SetInt(Chest::kUnopenedKey, c.unopened);
            prefs.SetInt("Chests", c.opened);
            prefs.SetString(Chest::kOpeningKey, record.dump());
        }
        rig.Boot();
        EXPECT_EQ(GameManager::Coin, 230);
        EXPECT_TRUE(rig.gm->UnlockedCars()[5]);
        // Car 5 and the one car a new save starts with.
        EXPECT_EQ(rig.UnlockedCount(), 2);
        EXPECT_EQ(RewardsRig::OnDisk().coin, 230);
        const Preferences after = rig.PrefsOnDisk();
        EXPECT_EQ(after.GetInt(Chest::kUnopenedKey), 1);
        EXPECT_EQ(after.GetInt("Chests"), 8);
        EXPECT_FALSE(after.HasKey(Chest::kOpeningKey));
        // The other chest still owed is offered.
        EXPECT_TRUE(rig.Shown("ChestPanel"));
    }
}

TEST(Chest, AnUnreadableOpeningRecordIsDroppedWithALogLine) {
    RewardsRig rig("gf-chest-junk", Scene::ScreensOnly);
    rig.PrefsOnDisk().SetString(Chest::kOpeningKey, "{\"coins\": 10, \"rewards\": [{\"coins\": -5}]}");
    // Taken before Boot, so the line about the dropped record must come from this start.
    const int lines = Log::LineCount();
    rig.Boot();
    EXPECT_GT(Log::LineCount(), lines);
    // Neither the balance in the record nor its reward is taken over.
    EXPECT_EQ(GameManager::Coin, 0);
    EXPECT_FALSE(rig.Prefs().HasKey(Chest::kOpeningKey));
    EXPECT_FALSE(rig.Shown("ChestPanel"));
}

// A chest can come up while a match runs (the bonus wheel's): the taps on it are the panel's.
TEST(Chest, ThePanelOverAMatchTakesItsTapsAndTheCarBehindDoesNotShift) {
    RewardsRig rig("gf-chest-over-match");
    rig.Boot();
    rig.gm->firstTraining = rig.gm->secondTraining = false;
    rig.ui->OnClickPlay();
    rig.Run(3.8);  // the start sequence is over: the car takes taps
    CarController* car = rig.gm->playerController->carController.get();
    ASSERT_TRUE(car && car->IsStart());
    const int gear = car->Gear();
    rig.chest->Grant();
    rig.chest->Show(false);
    // Had this tap reached the road as well, the gear compared below would have moved.
    rig.Tap("ChestImage");
    EXPECT_TRUE(rig.chest->isOpen);
    rig.Tap("ChestClose");
    EXPECT_EQ(car->Gear(), gear);
    // The same tap with no panel over the road shifts.
    const glm::vec2 road{270.0f, 300.0f};
    // Press and release fall in separate frames, so the game sees both. The shift that follows
    // proves the car was listening, which gives the unchanged gear above its meaning.
    rig.engine->pointer().Press(road);
    rig.Frame();
    rig.engine->pointer().Release(road);
    rig.Frame();
    EXPECT_EQ(car->Gear(), gear + 1);
}

} // namespace
} // namespace gf
