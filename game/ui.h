#pragma once
// The screens: main menu, end panels, labels, the name input, the tutorial panels. The pieces that
// pay a reward reach the chest panel and the reward label through RewardPanels.
#include "driving/match_callouts.h"
#include "flight/reward_panels.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/render/sprite.h"

#include <array>
#include <functional>
#include <string>

namespace gf {

class Chest;
class EndExpChest;
class EndMoney;
class Image;
class InputField;
class MapProgress;
class Shop;
class Text;

class Animator;

class UI : public Component, public RewardPanels, public MatchCallouts {
public:
    static constexpr int kMenuFrameRate = 30;
    static constexpr int kMatchFrameRate = 60;

    Ref<GameObject> mainMenu;
    Ref<GameObject> winPanel;
    Ref<GameObject> losePanel;
    Ref<GameObject> continueButton;
    Ref<GameObject> trainingPanel1;
    Ref<GameObject> trainingPanel2;
    Ref<GameObject> continueFromBonusButton;
    Ref<Chest> chest;
    Ref<Shop> shop;  // the car shop, opened from the main menu
    Ref<MapProgress> mapProgress;
    Ref<EndMoney> endMoney;
    Ref<EndExpChest> endExpChest;
    Ref<Text> enemyNameWon;
    Ref<Text> levelTMP;
    Ref<Text> coinTMP;
    Ref<Text> rewardSpinTMP;
    Ref<Image> enemyImageCountry;
    Ref<InputField> inputField;
    // The short message over the play view (a miss, the second throw, a score) and its pop.
    Ref<Text> calloutTMP;
    Ref<Animator> calloutAnimator;
    std::string missedText = "MISSED";
    std::string secondTryText = "SECOND TRY";
    std::array<std::string, 5> scoreTexts{"GOAL!", "GOAL!", "GOAL!", "GOAL!", "GOAL!"};  // by sport
    Color missedColor = Rgb(0xFF6B6B), secondTryColor = Rgb(0xFFD23F), scoreColor = Rgb(0x7DFFA8);
    float calloutSeconds = 1.4f;
    Ref<Text> messageTMP;  // a plain message over the menu when something keeps the game from playing
    // The marks over the main menu's sound and music switches that show them off.
    Ref<GameObject> soundOffMark;
    Ref<GameObject> musicOffMark;

    // The preference keys of the two switches (1 on, 0 off; on when missing).
    static constexpr const char* kSoundKey = "SoundOn";
    static constexpr const char* kMusicKey = "MusicOn";

    // The nickname and flag on the name label of opponent n; the opponents' side fills it in when
    // the scene is built. Without it the label reads "Opponent WON" with no flag.
    std::function<void(int numberEnemy, std::string& name, Sprite& flag)> enemyLabel;

    // Button handlers, bound in the scene.
    void OnClickPlay();
    void OnClickContinue();
    void OnClickRetry();
    void OnClickShop();
    // After a bonus level: the steps of Continue, and the button goes away.
    void OnClickContinueFromBonus();
    void InputFieldEnded();
    // The buttons of the two tutorial panels: the panel goes and the game runs on.
    void OnClickFirstTraining();
    void OnClickSecondTraining();
    // The main menu's switches: each flips, is stored and is heard at once.
    void OnClickSound();
    void OnClickMusic();

    void ShowMainMenu(bool value);
    virtual void ShowLose(bool value);
    void ShowWin(bool value);
    void ShowContinueButton();
    virtual void ShowEnemyWon(int numberEnemy);  // names the winning opponent
    void HideEnemyWon();
    virtual void UpdateLevel();                  // "LEVEL " and the saved level
    virtual void UpdateBonus();                  // "BONUS"
    virtual void UpdateCoin();                   // the balance
    void UpdateRewardSpin(const std::string& text) override;
    virtual void ShowMessage(const std::string& text);
    virtual void LoadInputData(const std::string& name);  // the text of the name input
    void ShowChestPanel(bool fromShop);
    void ShowChestPanel(float delay, bool fromShop) override;

    // Pops `text` up over the play view for a moment; a newer message replaces it.
    void ShowCallout(const std::string& text, const Color& color, float seconds);
    void HideCallout();
    void PlayerMissed() override;
    void Start() override;  // the stored switches and the menu's music

    virtual Routine WinDelay();  // the win sequence
    virtual Routine DelayChestPanel(float delay, bool fromShop);

private:
    Routine CalloutFor(float seconds);
    RoutineId calloutRoutine{};
    bool wheelPaid = false;  // this match's bonus wheel has paid: the throw was no miss
    void ShowAudioSwitches();
};

// The name kept when an edit ends: an empty text or a single space becomes "Player".
std::string ValidPlayerName(const std::string& text);

} // namespace gf
