// The car shop in the game: pages, slots, the selection frame, random unlocks, choosing a car and
// buying a chest, through taps on the panels built from assets/screens.json.
#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "platform/ui/image.h"
#include "rewards_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace gf {
namespace {

using testing::RewardsRig;

// A save with these cars unlocked (car 0 always) and this balance.
SaveData Saved(std::vector<int> cars, int coins, int chosen = 0) {
    SaveData d;
    for (int c : cars) (*d.unlockCars)[static_cast<size_t>(c)] = true;
    d.coin = coins;
    d.car = chosen;
    return d;
}

bool SelectShown(RewardsRig& rig) { return rig.Shown("ShopSelect"); }

TEST(Shop, PagesShowTheirTierArrowsAndRandomPriceAndTheLastSlotOfPageFourIsHidden) {
    RewardsRig rig("gf-shop-pages");
    rig.WriteSave(Saved({1, 2}, 0));
    rig.Boot();
    ASSERT_FALSE(rig.Shown("ShopPanel"));
    rig.OpenShop();
    struct Page { const char* title; bool left, right, random; const char* price; };
    const Page pages[] = {
        {"RARE", false, true, true, "250"},
        {"EPIC", true, true, true, "700"},
        {"LEGENDARY", true, true, true, "1250"},
        {"UNIQUE", true, false, false, nullptr},
    };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        rig.ToPage(p);
        EXPECT_EQ(rig.shop->page, p);
        EXPECT_EQ(rig.TextOf("ShopTitle"), pages[p].title);
        EXPECT_EQ(rig.shop->titleImage->color, rig.shop->rarityColor[static_cast<size_t>(p)]);
        EXPECT_EQ(rig.shop->arrowButtons[0]->interactable, pages[p].left);
        EXPECT_EQ(rig.shop->arrowButtons[1]->interactable, pages[p].right);
        EXPECT_EQ(rig.Shown("RandomButton"), pages[p].random);
        if (pages[p].price) {
            EXPECT_EQ(rig.TextOf("RandomCost"), pages[p].price);
        }
        // Only the chosen car's page shows the selection frame.
        EXPECT_EQ(SelectShown(rig), p == 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rig.shop->pageImages[static_cast<size_t>(i)]->color, i == p ? Colors::White : rig.shop->pageDeactive);
        // 35 cars: the ninth slot of the fourth page would be car 35.
        for (int s = 0; s < 9; ++s) EXPECT_EQ(rig.Shown("ShopSlot" + std::to_string(s)), p < 3 || s < 8) << s;
    }
    // The left arrow on a page of its own cannot go further; the frame is back on the first page.
    rig.ToPage(0);
    EXPECT_TRUE(SelectShown(rig));
    EXPECT_EQ(rig.shop->lockSlotNumbers, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(rig.TextOf("ChestCost"), "500");
    rig.Tap("ShopClose");
    EXPECT_FALSE(rig.Shown("ShopPanel"));
    EXPECT_TRUE(rig.Shown("MainMenu"));
}

TEST(Shop, SlotsShowPicturesOfUnlockedCarsAndTheLockOtherwise) {
    RewardsRig rig("gf-shop-slots");
    rig.WriteSave(Saved({4}, 0));
    rig.Boot();
    rig.OpenShop();
    for (int s : {0, 4}) {
        const ShopSlot& slot = *rig.shop->shopSlots[static_cast<size_t>(s)];
        EXPECT_TRUE(slot.isUnlock);
        EXPECT_EQ(slot.buttonImage->sprite, rig.shop->shopIcon);
        EXPECT_EQ(slot.buttonImage->color, rig.shop->rarityColor[0]);
        EXPECT_TRUE(slot.slotImage->enabled());
        EXPECT_TRUE(slot.slotImage->sprite);
    }
    const ShopSlot& locked = *rig.shop->shopSlots[1];
    EXPECT_FALSE(locked.isUnlock);
    EXPECT_EQ(locked.buttonImage->sprite, rig.shop->shopIconLock);
    EXPECT_EQ(locked.buttonImage->color, Colors::White);
    EXPECT_FALSE(locked.slotImage->enabled());
}

// A run that never draws (headless, no screenshot) shows the plain car shape instead of rendering
// pictures; any other run renders them where OpenGL can be had.
TEST(Shop, CarPicturesAreRenderedOnlyWhereTheyCanBeSeen) {
    for (bool neverDrawn : {true, false}) {
        SCOPED_TRACE(neverDrawn);
        RewardsRig rig("gf-shop-pictures");
        rig.WriteSave(Saved({4}, 0));
        rig.Boot(11, neverDrawn);
        rig.OpenShop();
        const Sprite picture = rig.shop->shopSlots[4]->slotImage->sprite;
        ASSERT_TRUE(picture);
        if (neverDrawn) {
            EXPECT_EQ(picture.name(), "car");
            EXPECT_FALSE(rig.engine->System<Sprites>().Has("car_picture_4"));
        } else if (picture.name() != "car") {  // "car" where no OpenGL context can be made
            EXPECT_EQ(picture.name(), "car_picture_4");
        }
    }
}

TEST(Shop, RandomUnlockPaysItsPageOnlyAndLeavesTheChosenCarAndTheOtherPages) {
    RewardsRig rig("gf-shop-random");
    rig.WriteSave(Saved({3, 10, 20}, 700 + 1250 * 2 + 100, 3));
    rig.Boot();
    rig.OpenShop();
    const std::vector<bool> before = rig.gm->UnlockedCars();
    const struct { int page, price; } buys[] = {{1, 700}, {2, 1250}, {2, 1250}};
    int coins = GameManager::Coin;
    for (const auto& b : buys) {
        rig.ToPage(b.page);
        rig.Tap("RandomButton");
        coins -= b.price;
        EXPECT_EQ(GameManager::Coin, coins);
        EXPECT_EQ(rig.TextOf("ShopCoinLabel"), std::to_string(coins));
    }
    const std::vector<bool> after = rig.gm->UnlockedCars();
    int newOnPage1 = 0, newOnPage2 = 0;
    for (size_t c = 0; c < after.size(); ++c) {
        if (after[c] == before[c]) continue;
        EXPECT_FALSE(before[c]);
        newOnPage1 += c / 9 == 1;
        newOnPage2 += c / 9 == 2;
        EXPECT_TRUE(c / 9 == 1 || c / 9 == 2) << c;
    }
    EXPECT_EQ(newOnPage1, 1);
    EXPECT_EQ(newOnPage2, 2);
    // Unlocked, saved, but not chosen.
    EXPECT_EQ(*RewardsRig::OnDisk().unlockCars, after);
    EXPECT_EQ(RewardsRig::OnDisk().coin, coins);
    EXPECT_EQ(rig.gm->ChosenCar(), 3);
    EXPECT_EQ(RewardsRig::OnDisk().car, 3);

    // Too few coins: the tap changes nothing at all.
    ASSERT_LT(GameManager::Coin, 1250);
    rig.Tap("RandomButton");
    EXPECT_EQ(GameManager::Coin, coins);
    EXPECT_EQ(rig.gm->UnlockedCars(), after);
}

TEST(Shop, RandomButtonVanishesWithTheLastLockedCarOfItsPage) {
    RewardsRig rig("gf-shop-last");
    rig.WriteSave(Saved({1, 2, 3, 4, 5, 6, 8}, 600));
    rig.Boot();
    rig.OpenShop();
    EXPECT_EQ(rig.shop->lockSlotNumbers, std::vector<int>{7});
    ASSERT_TRUE(rig.Shown("RandomButton"));
    rig.Tap("RandomButton");
    EXPECT_TRUE(rig.gm->UnlockedCars()[7]);
    EXPECT_FALSE(rig.Shown("RandomButton"));
    EXPECT_TRUE(rig.shop->shopSlots[7]->isUnlock);
    EXPECT_EQ(GameManager::Coin, 350);
    // Coming back to a full page, the button stays away.
    rig.ToPage(1);
    EXPECT_TRUE(rig.Shown("RandomButton"));
    rig.ToPage(0);
    EXPECT_FALSE(rig.Shown("RandomButton"));
}

TEST(Shop, ChoosingAnUnlockedCarPutsItOnTheRoadAndSavesIt) {
    RewardsRig rig("gf-shop-choose");
    rig.WriteSave(Saved({5, 13}, 0));
    rig.Boot();
    PlayerController& player = *rig.gm->playerController;
    rig.OpenShop();
    rig.Tap("ShopSlot2");  // locked: nothing happens
    EXPECT_EQ(rig.gm->ChosenCar(), 0);
    EXPECT_EQ(rig.shop->lastSelected, 0);

    rig.ToPage(1);
    EXPECT_FALSE(SelectShown(rig));
    rig.Tap("ShopSlot4");  // car 13
    EXPECT_TRUE(SelectShown(rig));
    EXPECT_EQ(rig.shop->selectRect->anchoredPosition, rig.shop->shopSlots[4]->ReturnAnchoredPosition());
    EXPECT_EQ(rig.gm->ChosenCar(), 13);
    EXPECT_EQ(RewardsRig::OnDisk().car, 13);
    ASSERT_TRUE(player.carController);
    EXPECT_EQ(player.carController->gameObject().name, player.prefabCars[13].name);
    rig.ToPage(0);
    EXPECT_FALSE(SelectShown(rig));

    // Shown again, the shop opens on the first page with the saved car selected.
    rig.Tap("ShopClose");
    rig.OpenShop();
    EXPECT_EQ(rig.shop->page, 0);
    EXPECT_EQ(rig.shop->lastSelected, 13);
    EXPECT_FALSE(SelectShown(rig));
    rig.ToPage(1);
    EXPECT_TRUE(SelectShown(rig));

    // The next start drives it too.
    rig.Boot();
    EXPECT_EQ(rig.gm->playerController->carController->gameObject().name, rig.gm->playerController->prefabCars[13].name);
}

TEST(Shop, BuyingAChestOpensItAsBoughtInTheShopAndReturnsToTheFirstPage) {
    RewardsRig rig("gf-shop-chest");
    rig.WriteSave(Saved({}, 499));
    rig.Boot();
    rig.OpenShop();
    rig.Tap("ChestButton");  // one coin short
    EXPECT_FALSE(rig.Shown("ChestPanel"));
    EXPECT_EQ(GameManager::Coin, 499);
    EXPECT_EQ(rig.chest->Unopened(), 0);

    rig.gm->PlusCoin(1);
    rig.ToPage(2);
    rig.Tap("ChestButton");
    EXPECT_EQ(GameManager::Coin, 0);
    EXPECT_TRUE(rig.Shown("ChestPanel"));
    EXPECT_TRUE(rig.chest->fromShop);
    EXPECT_EQ(rig.chest->Unopened(), 1);
    EXPECT_EQ(rig.shop->page, 0);
    // The chest panel covers the shop and takes the taps.
    rig.Tap("ShopRight");
    EXPECT_EQ(rig.shop->page, 0);
    rig.Tap("ChestImage");
    EXPECT_TRUE(rig.chest->isOpen);
    EXPECT_EQ(rig.chest->Unopened(), 0);
    EXPECT_EQ(rig.Prefs().GetInt("Chests"), 1);
    rig.Tap("ChestClose");
    EXPECT_FALSE(rig.Shown("ChestPanel"));
    EXPECT_TRUE(rig.Shown("ShopPanel"));
    EXPECT_EQ(rig.TextOf("ShopCoinLabel"), std::to_string(GameManager::Coin));
}

} // namespace
} // namespace gf
