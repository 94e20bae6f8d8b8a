// The sport map in the real scene: which sports can be chosen, the locks, the bonus warning, the
// marker, the scroll view; and the two progress bars that the zone manager drives.
#include "map_scene.h"

#include "game/bonus_bar.h"
#include "game/map_progress.h"
#include "platform/core/game_object.h"
#include "platform/render/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace gf::testing {
namespace {

using MapPanelScene = MapScene;

Color ImageColor(GameObject* obj) { return obj->GetComponent<Image>()->color; }

TEST_F(MapPanelScene, OnAFirstRunOnlySoccerCanBeChosen) {
    Boot();
    ASSERT_EQ(Placed(), "Soccer #1");
    OpenMap();
    const Color lockedButton = ImageColor(Find("Sport1"));
    for (int sport = 0; sport < 5; ++sport) {
        EXPECT_EQ(map->CanChoose(sport), sport == 0) << sport;
        EXPECT_EQ(Shown("PracticeButton" + std::to_string(sport)), sport == 0) << sport;
    }
    for (int sport = 1; sport < 5; ++sport) {
        SCOPED_TRACE(sport);
        Tap("Sport" + std::to_string(sport));
        EXPECT_TRUE(Shown("MapPanel"));
        EXPECT_FALSE(zone->loading());
        EXPECT_EQ(ImageColor(Find("SportLock" + std::to_string(sport))).a, 1.0f);
    }
    EXPECT_EQ(ImageColor(Find("Sport1")), lockedButton);
    EXPECT_EQ(Placed(), "Soccer #1");
    Tap("Sport0");  // the sport in progress, at its saved position
    EXPECT_FALSE(Shown("MapPanel"));
    EXPECT_TRUE(Shown("MainMenu"));
    Run(0.3);
    EXPECT_EQ(Placed(), "Soccer #1");
}

TEST_F(MapPanelScene, WithSoccerAndBasketballFinishedBowlingOpensAndTheRestStayLocked) {
    Boot({true, true, false, false, false}, 23, 4, GameMode::BasketBall);
    ASSERT_EQ(Placed(), "Bowling #4");
    OpenMap();
    const Color open = map->unlockColors[0], lockGone = map->unlockColors[1];
    for (int sport = 0; sport < 5; ++sport) {
        SCOPED_TRACE(sport);
        EXPECT_EQ(map->CanChoose(sport), sport <= 2);
        EXPECT_EQ(Shown("PracticeButton" + std::to_string(sport)), sport <= 2);
        if (sport == 0) continue;
        const bool recoloured = sport <= 2;  // the buttons after the two finished sports
        EXPECT_EQ(ImageColor(Find("Sport" + std::to_string(sport))) == open, recoloured);
        EXPECT_EQ(ImageColor(Find("SportLock" + std::to_string(sport))) == lockGone, recoloured);
    }
    Tap("Sport3");
    EXPECT_TRUE(Shown("MapPanel"));
    // A finished sport starts a shuffled pass at its first position.
    Tap("Sport0");
    EXPECT_FALSE(Shown("MapPanel"));
    Run(0.3);
    EXPECT_EQ(Placed().rfind("Soccer #", 0), 0u) << Placed();
    EXPECT_EQ(zone->curCashLvl, 1);
    EXPECT_EQ(GameManager::gameMode, GameMode::Soccer);
}

TEST_F(MapPanelScene, TheMarkerStandsAtTheSportOfTheLevelPlacedNotTheSavedOne) {
    // Soccer finished and last played from the map, so the saved sport is soccer; the restart
    // continues basketball, the first unfinished sport.
    Boot({true, false, false, false, false}, 16, 5, GameMode::Soccer);
    ASSERT_EQ(Placed(), "BasketBall #5");
    OpenMap();
    EXPECT_EQ(map->selectedRect->anchoredPosition, map->selectePositions[1]);
    Tap("MapBackButton");
    // A bonus level keeps the sport of the last normal level.
    for (int i = 0; i < 3; ++i) zone->CalculateBonus();
    zone->NextZoneAsync();
    Run(0.3);
    ASSERT_EQ(Placed().rfind("Bonus", 0), 0u) << Placed();
    OpenMap();
    EXPECT_EQ(map->selectedRect->anchoredPosition, map->selectePositions[1]);
}

TEST_F(MapPanelScene, WhileTheBonusLevelIsDueEverySportButtonOnlyShowsTheWarning) {
    Boot({true, false, false, false, false}, 16, 5);
    for (int i = 0; i < 3; ++i) zone->CalculateBonus();
    ASSERT_TRUE(zone->BonusLvl());
    OpenMap();
    EXPECT_FALSE(Shown("BonusWarning"));
    for (const char* button : {"Sport0", "Sport1", "PracticeButton0"}) {
        SCOPED_TRACE(button);
        Tap(button);
        EXPECT_TRUE(Shown("BonusWarning"));
        EXPECT_TRUE(Shown("MapPanel"));
        EXPECT_FALSE(zone->loading());
        EXPECT_FALSE(range->IsOpen());
    }
    EXPECT_EQ(Placed(), "BasketBall #5");
    Tap("MapBackButton");
    OpenMap();
    EXPECT_FALSE(Shown("BonusWarning"));
}

TEST_F(MapPanelScene, TheMapScrollsToTheMarkerAndADragIsNoTap) {
    Boot({true, true, true, true, false}, 45, 3, GameMode::SwimmingPool);
    ASSERT_EQ(Placed(), "Golf #3");
    OpenMap();
    auto* view = Find("MapView")->GetComponent<ScrollRect>();
    auto* content = Find("MapContent")->GetComponent<RectTransform>();
    const glm::vec2 range_ = view->ScrollRange();
    ASSERT_LT(range_.x, range_.y) << "the map is taller than the screen";
    // Golf is at the top of the path: the view has scrolled up to it.
    const float canvasHeight = content->canvas()->size().y;
    const float markerY = map->selectedRect->canvasPosition().y;
    EXPECT_GT(markerY, 0.0f);
    EXPECT_LT(markerY, canvasHeight);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, range_.x);  // as far up the path as it goes
    // Pushing the finger up lifts the map, back towards soccer, and never past its ends.
    Drag(Pixels("Sport4"), {0.0f, -200.0f});
    EXPECT_FALSE(zone->loading()) << "the drag began on golf's button but is no tap";
    EXPECT_GT(content->anchoredPosition.y, range_.x);
    Drag({270.0f, 800.0f}, {0.0f, -3000.0f}, 20);
    Run(1.0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, range_.y);
    Drag({270.0f, 200.0f}, {0.0f, 6000.0f}, 20);
    Run(1.0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, range_.x);
    EXPECT_TRUE(Shown("MapPanel"));
}

TEST_F(MapPanelScene, AWinShowsTheSportBarLaterFillingByOneEleventh) {
    Boot();
    auto* bar = Find("MapProgress")->GetComponent<MapProgress>();
    ui->OnClickPlay();
    gm->PlayerWin();
    Run(4.7);
    EXPECT_FALSE(Shown("MapProgress"));
    Run(0.1);
    ASSERT_TRUE(Shown("MapProgress"));
    EXPECT_LT(bar->frontImage->fillAmount, 0.005f);  // from (2 - 2) / 11
    EXPECT_FLOAT_EQ(bar->maxFillAmount, 1.0f / 11.0f);
    EXPECT_EQ(bar->leftRightImages[0]->sprite.name(), "sport_soccer");
    EXPECT_EQ(bar->leftRightImages[1]->sprite.name(), "sport_basketball");
    Run(3.2);  // 0.001 a frame
    EXPECT_GE(bar->frontImage->fillAmount, 1.0f / 11.0f);
    EXPECT_LT(bar->frontImage->fillAmount, 1.0f / 11.0f + 0.001f);
    EXPECT_FALSE(Shown("MapProgressComplete"));
    ui->ShowMainMenu(true);
    EXPECT_FALSE(Shown("MapProgress"));
}

TEST_F(MapPanelScene, TheEleventhWinFillsTheBarToFullAndPlaysCompleteOnce) {
    Boot({false, false, false, false, false}, 11, 11);
    auto* bar = Find("MapProgress")->GetComponent<MapProgress>();
    auto* animator = bar->GetComponent<Animator>();
    bar->frontImage->SetFillAmount(10.0f / 11.0f);  // where the tenth win left it
    ui->OnClickPlay();
    gm->PlayerWin();
    Run(4.8);
    ASSERT_TRUE(Shown("MapProgress"));
    EXPECT_EQ(animator->currentClip(), "complete");
    EXPECT_TRUE(Shown("MapProgressComplete"));
    EXPECT_EQ(bar->leftRightImages[1]->sprite.name(), "sport_basketball");
    Run(3.5);
    EXPECT_EQ(bar->frontImage->fillAmount, 1.0f);
    EXPECT_NE(animator->currentClip(), "complete");
    EXPECT_FALSE(Shown("MapProgressComplete"));
    bar->Show();  // already shown: nothing more
    bar->Hide();
    bar->Show();  // the completion is played only once
    Run(0.1);
    EXPECT_NE(animator->currentClip(), "complete");
    EXPECT_FALSE(Shown("MapProgressComplete"));
}

TEST_F(MapPanelScene, TheBonusBarLightsOneSlotPerCountedWinAndDropsBackAfterTheBonus) {
    Boot();
    auto* bonus = Find("BonusBar")->GetComponent<BonusBar>();
    auto lit = [&] {
        int n = 0;
        for (const auto& slot : bonus->slotImages) n += slot->enabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lit(), 1);
    EXPECT_TRUE(bonus->slotImages[0]->enabled());
    for (int wins = 1; wins <= 3; ++wins) {
        zone->CalculateBonus();
        EXPECT_EQ(lit(), wins + 1);
        EXPECT_TRUE(bonus->slotImages[static_cast<size_t>(wins)]->enabled());
    }
    EXPECT_TRUE(zone->BonusLvl());
    zone->ResetBonus();
    EXPECT_EQ(lit(), 1);
    EXPECT_TRUE(bonus->slotImages[0]->enabled());
}

} // namespace
} // namespace gf::testing
