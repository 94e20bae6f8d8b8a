// The screens as the game builds them from assets/screens.json, and the end-of-match counters.
#include "content/game_scene.h"
#include "data_folder_rig.h"
#include "overlay_finger.h"
#include "game/game_manager.h"
#include "game/save_manager.h"
#include "game/ui.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "rewards/end_exp_chest.h"
#include "rewards/end_money.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <unistd.h>

namespace gf {
namespace {

using testing::FindLastNamed;
using testing::NodeCentre;
using testing::ShownNamed;
using testing::TapAt;

// Each test gets its own engine with the game scene built, and finds the UI and GameManager in it.
// A test then calls their methods or taps nodes by name, lets frames pass with Run, and reads what
// is shown, the labels, the static coin balance and the save.
class Screens : public ::testing::Test, protected testing::EngineOnSave {
protected:
    void SetUp() override {
        Start("gf-screens", std::nullopt, 11);
        BuildGameScene(*engine);
        Run(0.3);
        GameObject* managers = nullptr;
        engine->scene().ForEachObject([&](GameObject& o) { if (o.name == "GameManager") managers = &o; });
        ASSERT_NE(managers, nullptr);
        ui = managers->GetComponent<UI>();
        gm = managers->GetComponent<GameManager>();
        // A failed ASSERT here makes gtest skip the test body, so the tests use these pointers
        // without checking them again. TearDown still runs.
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->mainMenu && ui->endMoney && ui->endExpChest && ui->inputField);
    }
    void TearDown() override { Stop(); }

    void Run(double seconds) {
        // Bounded by frames too: game time stands still while a tutorial panel is up.
        const double end = engine->time().timeDouble() + seconds;
        // Run(0.5) allows 15 + 3 = 18 frames, so it ends even when the time scale is 0. The 1e-6
        // keeps a rounding error in the summed frame times from adding one more frame, which would
        // blur the timing checks.
        for (int frames = static_cast<int>(seconds * 30.0) + 3; frames > 0 && engine->time().timeDouble() < end - 1e-6; --frames)
            engine->Frame(1.0 / 30.0);
    }
    GameObject* Find(const std::string& name) { return FindLastNamed(*engine, name); }
    bool Shown(const std::string& name) { return ShownNamed(*engine, name); }
    // A finger press and release on the middle of a node, as the window would report it.
    void Tap(const std::string& name) {
        GameObject* o = Find(name);
        // ASSERT returns from Tap only; the calling test goes on after the failure.
        ASSERT_NE(o, nullptr) << name;
        TapAt(*engine, NodeCentre(*o->GetComponent<RectTransform>()), 1.0 / 30.0);
    }
    float Fill() { return ui->endExpChest->frontImage->fillAmount; }

    UI* ui = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(Screens, LabelsShowLevelBonusAndThePlainCoinBalance) {
    EXPECT_EQ(ui->levelTMP->text, "LEVEL 1");
    EXPECT_EQ(ui->inputField->text(), "Player");
    gm->PlusCoin(12345);
    EXPECT_EQ(ui->coinTMP->text, "12345");
    ui->UpdateBonus();
    EXPECT_EQ(ui->levelTMP->text, "BONUS");
    ui->UpdateRewardSpin("+150");
    EXPECT_EQ(ui->rewardSpinTMP->text, "+150");
}

TEST_F(Screens, NameEditKeepsAnythingButNothingOrOneSpace) {
    struct Case { const char* typed; const char* kept; };
    // The two refused entries come first, while the name is still "Player". Two spaces are kept,
    // so the rule is not a trim, and "Zoë" checks that a non-ASCII name survives the save.
    for (const Case& c : {Case{"", "Player"}, Case{" ", "Player"}, Case{"  ", "  "}, Case{"Zoë", "Zoë"}}) {
        SCOPED_TRACE(c.typed);
        ui->inputField->SetText(c.typed);
        ui->InputFieldEnded();
        EXPECT_EQ(ui->inputField->text(), c.kept);
        // A save without a name reads as "(none)", so it fails as a plain text mismatch.
        EXPECT_EQ(SaveManager::LoadGameData().playerName.value_or("(none)"), c.kept);
    }
}

TEST_F(Screens, PlayButtonTapStartsTheMatch) {
    ASSERT_TRUE(Shown("MainMenu"));
    Tap("PlayButton");
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_TRUE(GameManager::MatchPlaying);
    EXPECT_EQ(engine->time().targetFrameRate, 60);
    EXPECT_EQ(SaveManager::LoadGameData().gamesPlayed, 1);
}

TEST_F(Screens, WinSequenceShowsPanelCountersAndContinueOnTime) {
    gm->firstTraining = gm->secondTraining = false;  // no tutorial freezing the clock mid-sequence
    ui->OnClickPlay();
    const int coins = GameManager::Coin;
    // The win routine is started directly, without driving a match to its end. The Run calls below
    // add up from here, and the checks fall just before and just after the moments things appear:
    // 0.9 and 1.1 s for the panel, 2.9 and 3.1 s for the money, 5.9 and 6.1 s for the button.
    ui->StartRoutine(ui->WinDelay());
    Run(0.9);
    EXPECT_FALSE(Shown("WinPanel"));
    Run(0.2);
    EXPECT_TRUE(Shown("WinPanel"));
    Run(1.8);  // 2.9 s
    EXPECT_FALSE(Shown("EndMoney"));
    Run(0.2);
    EXPECT_TRUE(Shown("EndMoney"));
    // The whole reward is in the balance as soon as the counter is seen, even if its label is
    // still counting.
    EXPECT_GE(GameManager::Coin - coins, 32);
    EXPECT_LE(GameManager::Coin - coins, 55);
    EXPECT_FALSE(Shown("EndExpChest"));
    Run(0.5);  // 3.6 s
    EXPECT_TRUE(Shown("EndExpChest"));
    Run(2.3);  // 5.9 s
    EXPECT_FALSE(Shown("ContinueButton"));
    Run(0.2);
    EXPECT_TRUE(Shown("ContinueButton"));
    EXPECT_EQ(engine->time().targetFrameRate, 30);
    Tap("ContinueButton");
    EXPECT_FALSE(Shown("WinPanel"));
    EXPECT_FALSE(Shown("ContinueButton"));
    EXPECT_FALSE(Shown("EndMoney"));
    EXPECT_FALSE(Shown("EndExpChest"));
    EXPECT_TRUE(Shown("MainMenu"));
}

TEST_F(Screens, LosePanelStartsTheCountersOnceAndRetryClearsTheOpponentLabel) {
    // The label depends on the number passed in, so "TurboKid WON" below also proves that EnemyWin
    // handed on opponent 1 and not another.
    ui->enemyLabel = [](int n, std::string& name, Sprite&) { name = n == 1 ? "TurboKid" : "Other"; };
    ui->OnClickPlay();
    const int coins = GameManager::Coin;
    gm->EnemyWin(1);
    EXPECT_TRUE(Shown("LosePanel"));
    EXPECT_TRUE(Shown("EnemyWon"));
    EXPECT_EQ(ui->enemyNameWon->text, "TurboKid WON");
    // The reward is random, so the amount paid is remembered. A second payout would add at least 4
    // and break the equality after ShowLose.
    const int paid = GameManager::Coin - coins;
    EXPECT_GE(paid, 4);
    EXPECT_LE(paid, 15);
    ui->ShowLose(true);  // already shown: no second reward
    EXPECT_EQ(GameManager::Coin - coins, paid);
    Run(0.5);
    Tap("RetryButton");
    EXPECT_FALSE(Shown("LosePanel"));
    EXPECT_FALSE(Shown("EnemyWon"));
    EXPECT_FALSE(Shown("EndExpChest"));
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(engine->time().targetFrameRate, 30);
}

TEST_F(Screens, TutorialButtonsDismissTheirPanels) {
    gm->ShowFirstTraining(true);
    EXPECT_TRUE(Shown("TrainingPanel1"));
    EXPECT_EQ(engine->time().timeScale, 0.0f);
    // The tap has to work while the time scale is 0, or the player could not leave the panel.
    Tap("Training1Button");
    EXPECT_FALSE(Shown("TrainingPanel1"));
    EXPECT_EQ(engine->time().timeScale, 1.0f);
    EXPECT_FALSE(gm->firstTraining);

    gm->ShowSecondTraining(true);
    // The second panel is looked for after up to 0.6 s of frames. If it stops the clock on the
    // way, Run ends at its frame limit.
    Run(0.6);
    EXPECT_TRUE(Shown("TrainingPanel2"));
    Tap("Training2Button");
    EXPECT_FALSE(Shown("TrainingPanel2"));
    EXPECT_EQ(engine->time().timeScale, 1.0f);
}

TEST_F(Screens, ContinueFromBonusRunsContinueAndHidesItself) {
    // The button is switched on by hand, so its handler is tested without playing a bonus.
    ui->continueFromBonusButton->SetActive(true);
    Tap("ContinueFromBonusButton");
    EXPECT_FALSE(Shown("ContinueFromBonusButton"));
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_EQ(engine->time().targetFrameRate, 30);
}

TEST_F(Screens, CoinRewardsStayInTheirRangesAndAreCreditedBeforeTheCount) {
    EndMoney& money = *ui->endMoney;
    for (bool win : {true, false}) {
        std::set<int> seen;
        // No frame runs inside this loop, so a change in the balance can come only from Calculate
        // itself and not from the count on screen.
        for (int i = 0; i < 600; ++i) {
            const int before = GameManager::Coin;
            money.Calculate(win);
            seen.insert(GameManager::Coin - before);
            EXPECT_EQ(money.maxvalue, GameManager::Coin - before);
            money.Hide();
        }
        EXPECT_EQ(*seen.begin(), win ? 32 : 4);
        EXPECT_EQ(*seen.rbegin(), win ? 55 : 15);
        // Both ends are included: 55 - 32 + 1 = 24 values for a win and 15 - 4 + 1 = 12 for a
        // loss. With the smallest and largest checked above, this size means there are no gaps.
        // The 600 draws are there to make a missed value very unlikely.
        EXPECT_EQ(seen.size(), win ? 24u : 12u);
    }
    // The count is display only: one step per frame up to the reward.
    money.Calculate(false);
    EXPECT_EQ(money.coinTMP->text, "+0");
    engine->Frame(1.0 / 30.0);
    EXPECT_EQ(money.coinTMP->text, "+1");
    // One second is 30 frames, enough for the largest losing reward of 15 at one step a frame.
    Run(1.0);
    EXPECT_EQ(money.coinTMP->text, "+" + std::to_string(money.maxvalue));
}

TEST_F(Screens, ChestBarCapsAtFullOpensTheChestAndStartsEmpty) {
    EndExpChest& bar = *ui->endExpChest;
    // A win adds at least 0.21, as the next test checks, so 0.9 would become 1.11 or more without
    // the cap.
    bar.frontImage->SetFillAmount(0.9f);
    bar.Calculate(true);
    EXPECT_FLOAT_EQ(bar.maxFillAmount, 1.0f);
    Run(1.0);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    // Fill and goal both go back to zero once the bar is full, so the share cut off by the cap is
    // not carried over.
    EXPECT_FLOAT_EQ(bar.maxFillAmount, 0.0f);
    EXPECT_EQ(bar.GetComponent<Animator>()->currentClip(), "start");
}

TEST_F(Screens, ChestBarStopsWithinOneStepOfItsGoalAndKeepsWhatItReached) {
    EndExpChest& bar = *ui->endExpChest;
    bar.frontImage->SetFillAmount(0.0f);
    bar.Calculate(true);
    const float goal = bar.maxFillAmount;
    EXPECT_GE(goal, 0.21f);
    EXPECT_LE(goal, 0.31f);
    Run(3.0);
    EXPECT_GE(Fill(), goal);
    // The fill moves in steps and may pass the goal, but by less than one step of 0.005. The extra
    // 1e-5 is for float rounding.
    EXPECT_LT(Fill(), goal + 0.005f + 1e-5f);
    // Hidden part way, the next share adds to the fill reached.
    bar.frontImage->SetFillAmount(0.30f);
    // The goal is set well above the fill, so a hidden bar that kept moving would show up as more
    // than 0.30.
    bar.maxFillAmount = 0.45f;
    bar.Hide();
    Run(0.5);
    EXPECT_FLOAT_EQ(Fill(), 0.30f);
    bar.Calculate(false);
    // A loss adds 0.025 to 0.06 to the fill of 0.30, giving 0.325 to 0.36. Adding to the old goal
    // of 0.45 instead would give at least 0.475 and fail.
    EXPECT_GE(bar.maxFillAmount, 0.325f - 1e-5f);
    EXPECT_LE(bar.maxFillAmount, 0.36f + 1e-5f);
}

} // namespace
} // namespace gf
