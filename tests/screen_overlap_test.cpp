// What shares the screen in play, frame by frame through real matches: the name labels stay inside the
// screen and clear of the overlay and of each other; the gauge gives way to the lose panel; the bonus
// wheel's reward text leaves with the bonus level.
#include "game_run_rig.h"

#include "app/autoplay.h"
#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "game/zone_manager.h"
#include "platform/render/font.h"
#include "platform/render/screen_labels.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_box.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace gf {
namespace {

using testing::GameRunRig;
using testing::SavedAt;

ScreenBox BoxOf(GameRunRig& rig, const char* label) {
    auto* t = rig.Find(label)->GetComponent<Text>();
    return TextOnScreen(*t, rig.engine->System<Fonts>().atlas);
}

struct Bot {
    FILE* sink = std::tmpfile();
    ~Bot() { std::fclose(sink); }
    Autoplay& Start(GameRunRig& rig, int matches, uint32_t seed) {
        return StartAutoplay(*rig.engine, {.matches = matches, .miss = 0.0, .seed = seed, .out = sink});
    }
};

class Labels : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(Labels, StayOnScreenClearOfTheLevelLabelTheOverlayAndEachOtherThroughAMatch) {
    const glm::ivec2 screen = GetParam();
    GameRunRig rig("gf-labels", SavedAt(3), 5, screen);
    Bot bot;
    Autoplay& player = bot.Start(rig, 1, 5);
    const ScreenBox full{{0, 0}, glm::vec2(screen)};
    int framesWithThree = 0, frames = 0;
    while (!player.finished() && rig.gameTime() < 40.0) {
        rig.run->Frame();
        ++frames;
        const ScreenBox level = BoxOf(rig, "LevelLabel");
        // The bar along the top (level, bonus stars, coins) is kept clear as a whole, not only its pieces.
        const ScreenBox topBar = RectOnScreen(*rig.Find("TopBar")->GetComponent<RectTransform>());
        std::vector<const ScreenLabel*> shown;
        for (const ScreenLabel* l : rig.engine->System<ScreenLabels>().labels())
            if (l->visible) shown.push_back(l);
        if (shown.size() == 3) ++framesWithThree;
        for (size_t i = 0; i < shown.size(); ++i) {
            const ScreenBox& b = shown[i]->box;
            ASSERT_TRUE(b.Inside(full, 0.5f)) << shown[i]->gameObject().name << " leaves the screen at " << rig.gameTime();
            ASSERT_FALSE(b.Overlaps(level)) << shown[i]->gameObject().name << " covers the level label at " << rig.gameTime();
            ASSERT_FALSE(b.Overlaps(topBar)) << shown[i]->gameObject().name << " is in the top bar at " << rig.gameTime();
            for (const ScreenBox& k : rig.engine->System<ScreenLabels>().keepOut())
                ASSERT_FALSE(b.Overlaps(k)) << shown[i]->gameObject().name << " covers the overlay at " << rig.gameTime()
                                            << ": " << b.min.x << "," << b.min.y << " " << b.max.x << "," << b.max.y
                                            << " vs " << k.min.x << "," << k.min.y << " " << k.max.x << "," << k.max.y;
            for (size_t j = i + 1; j < shown.size(); ++j)
                ASSERT_FALSE(b.Overlaps(shown[j]->box))
                    << shown[i]->gameObject().name << " covers " << shown[j]->gameObject().name << " at " << rig.gameTime();
        }
    }
    EXPECT_TRUE(player.finished());
    EXPECT_GT(framesWithThree, frames / 4);  // the three racers' labels were on screen together
}

INSTANTIATE_TEST_SUITE_P(Screens, Labels, ::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1920, 1080}),
                         [](const auto& shape) { return std::to_string(shape.param.x) + "x" + std::to_string(shape.param.y); });

TEST(ResultPanels, TheGaugeAndTheLabelsGiveWayToTheLosePanelWhileThePlayerStillDrives) {
    // The player never shifts: an opponent wins while his car is still on the road.
    GameRunRig rig("gf-gauge-lose", SavedAt(3), 15);
    rig.RunUntil(0.5);
    rig.Script("0.6 tap " + rig.At("PlayButton") + "\n");
    CarController* car = nullptr;
    ASSERT_TRUE(rig.RunUntil([&] {
        car = rig.gm().playerController->carController.get();
        return rig.Showing("LosePanel");
    }, 30.0));
    ASSERT_TRUE(car->IsStart()) << "the car should still drive when the opponent wins";
    GameObject* gauge = rig.Find("Speedometer");
    ASSERT_TRUE(gauge->activeInHierarchy());
    const auto canvases = rig.engine->System<Overlay>().Canvases();
    EXPECT_EQ(std::count(canvases.begin(), canvases.end(), gauge->GetComponentInParent<Canvas>()), 0);
    rig.run->Frame();
    for (const ScreenLabel* l : rig.engine->System<ScreenLabels>().labels()) EXPECT_FALSE(l->visible);
    // Retry brings the menu back with nothing of the old match over it.
    const double t = rig.run->scriptTime();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Showing("RetryButton"); }, t + 10.0));
    rig.Script(std::to_string(rig.run->scriptTime() + 0.2) + " tap " + rig.At("RetryButton") + "\n");
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Showing("MainMenu"); }, rig.run->scriptTime() + 3.0));
    EXPECT_FALSE(rig.Showing("EnemyWon"));
}

TEST(BonusLevel, TheRewardTextLeavesWithTheBonusLevel) {
    // Three wins from level 2 lead to the bonus level; the match after it must not show its reward.
    GameRunRig rig("gf-bonus-text", SavedAt(2), 5);
    Bot bot;
    Autoplay& player = bot.Start(rig, 5, 5);
    bool rewardShown = false, bonusOver = false;
    while (!player.finished() && rig.gameTime() < 120.0) {
        rig.run->Frame();
        const std::string& reward = rig.ui().rewardSpinTMP->text;
        if (!reward.empty()) rewardShown = true;
        if (rig.Showing("ContinueFromBonusButton")) bonusOver = true;
        if (bonusOver && !rig.gm().GetComponent<ZoneManager>()->BonusLvl() && rig.Showing("MainMenu")) {
            ASSERT_EQ(reward, "") << "at " << rig.gameTime();
        }
        if (rig.Showing("WinPanel") && !reward.empty()) {
            ASSERT_FALSE(BoxOf(rig, "RewardSpinLabel").Overlaps(BoxOf(rig, "WinTitle"))) << "at " << rig.gameTime();
        }
    }
    EXPECT_TRUE(rewardShown);
    EXPECT_TRUE(bonusOver);
    EXPECT_EQ(player.matchesPlayed(), 5);
}

} // namespace
} // namespace gf
