/*
 * Switches the game's screens, labels and callouts, and turns button presses into calls on
 * GameManager, Audio and the stored preferences. A match begins in OnClickPlay and ends in
 * ShowLose, which opens its panel at once, or in ShowWin, which runs the timed WinDelay; the
 * Continue and Retry handlers clear those panels and bring the main menu back. Callouts share one
 * text and one timer routine, so a new message replaces the one before it. The wheelPaid flag ties
 * the bonus wheel's reward text to PlayerMissed.
 */
#include "game/ui.h"

#include "game/game_manager.h"
#include "game/shown.h"
#include "game/map_progress.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/preference_store.h"
#include "rewards/chest.h"
#include "rewards/end_exp_chest.h"
#include "rewards/end_money.h"
#include "platform/render/animator.h"
#include "rewards/shop.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace gf {

namespace {

bool Shown(const Ref<GameObject>& obj) { return obj && obj->activeSelf(); }

} // namespace

std::string ValidPlayerName(const std::string& text) {
    if (text.empty() || text == " ") return "Player";
    return text;
}

void UI::Start() {
    Audio& audio = engine().System<Audio>();
    const Preferences& prefs = engine().System<PreferenceStore>().prefs();
    // startMuted overrides the stored choice without writing to it. A missing key reads as 1, so
    // both switches begin on.
    audio.SetSoundOn(!audio.startMuted && prefs.GetInt(kSoundKey, 1) != 0);
    audio.SetMusicOn(!audio.startMuted && prefs.GetInt(kMusicKey, 1) != 0);
    ShowAudioSwitches();
    if (Shown(mainMenu)) audio.PlayMusic("music_menu");
}

void UI::OnClickSound() {
    Audio& audio = engine().System<Audio>();
    audio.SetSoundOn(!audio.soundOn());
    engine().System<PreferenceStore>().prefs().SetInt(kSoundKey, audio.soundOn() ? 1 : 0);
    ShowAudioSwitches();
}

void UI::OnClickMusic() {
    Audio& audio = engine().System<Audio>();
    audio.SetMusicOn(!audio.musicOn());
    engine().System<PreferenceStore>().prefs().SetInt(kMusicKey, audio.musicOn() ? 1 : 0);
    ShowAudioSwitches();
}

void UI::ShowAudioSwitches() {
    const Audio& audio = engine().System<Audio>();
    SetShown(soundOffMark, !audio.soundOn());
    SetShown(musicOffMark, !audio.musicOn());
}

void UI::OnClickPlay() {
    std::string why;
    // The check comes before any change, so a refused start leaves the menu, its music and the
    // frame rate as they were.
    if (!GameManager::Instance->MatchReady(&why)) {
        // A match that could never end is not started; the player is told why instead.
        Log::Error("play: " + why);
        ShowMessage(why);
        return;
    }
    engine().System<Audio>().PlayMusic("music_match");
    SetShown(mainMenu, false);
    GameManager::Instance->StartGame();
    engine().time().targetFrameRate = kMatchFrameRate;
}

// ShowWin(false) leaves endExpChest alone; ShowMainMenu hides it. The frame rate is not set here
// because WinDelay lowers it right after showing the button, while OnClickContinueFromBonus sets
// it for itself.
void UI::OnClickContinue() {
    HideCallout();
    ShowWin(false);
    GameManager::Instance->NextLevel();
    ShowMainMenu(true);
}

void UI::OnClickRetry() {
    HideCallout();
    ShowLose(false);
    ShowMainMenu(true);
    HideEnemyWon();
    GameManager::Instance->Retry();
    engine().time().targetFrameRate = kMenuFrameRate;
}

void UI::OnClickShop() {
    if (shop) SetShown(&shop->gameObject(), true);
}

void UI::OnClickContinueFromBonus() {
    SetShown(continueFromBonusButton, false);
    OnClickContinue();
    engine().time().targetFrameRate = kMenuFrameRate;
}

void UI::OnClickFirstTraining() { GameManager::Instance->ShowFirstTraining(false); }

void UI::OnClickSecondTraining() { GameManager::Instance->ShowSecondTraining(false); }

void UI::InputFieldEnded() {
    if (!inputField) return;
    const std::string name = ValidPlayerName(inputField->text());
    // The field is rewritten when the name was replaced, so that what the player sees matches what
    // is saved: a single space turns into "Player" in both.
    if (name != inputField->text()) inputField->SetText(name);
    GameManager::Instance->SaveData(name);
}

void UI::ShowMainMenu(bool value) {
    if (value) engine().System<Audio>().PlayMusic("music_menu");
    SetShown(mainMenu, value);
    if (mapProgress) mapProgress->Hide();
    if (endExpChest) endExpChest->Hide();
}

// A repeated ShowLose(true) finds the panel open and skips the sound and both Calculate calls. The
// panel is switched last because that test reads its state.
void UI::ShowLose(bool value) {
    if (!value) {
        if (endMoney) endMoney->Hide();
        if (endExpChest) endExpChest->Hide();
    } else if (!Shown(losePanel)) {
        HideCallout();
        engine().System<Audio>().PlaySound("lose");
        if (endMoney) endMoney->Calculate(false);
        if (endExpChest) endExpChest->Calculate(false);
    }
    SetShown(losePanel, value);
}

void UI::ShowWin(bool value) {
    if (value) {
        StartRoutine(WinDelay());
        return;
    }
    SetShown(continueButton, false);
    SetShown(winPanel, false);
    if (endMoney) endMoney->Hide();
}

void UI::ShowContinueButton() { SetShown(continueButton, true); }

// Counted from the start of the routine, the panel comes at 1.0 s, the money at 3.0 s, the exp
// chest at 3.5 s and the Continue button at 6.0 s.
Routine UI::WinDelay() {
    // The score is called out until the win panel comes.
    ShowCallout(scoreTexts[static_cast<size_t>(GameManager::gameMode) % scoreTexts.size()], scoreColor, 1.0f);
    co_await WaitSeconds(1.0f);
    // The callout's own timer is also 1.0 s; hiding it here as well clears it before the panel,
    // whichever routine resumes first.
    HideCallout();
    SetShown(winPanel, true);
    engine().System<Audio>().PlaySound("win");
    co_await WaitSeconds(2.0f);
    if (endMoney) endMoney->Calculate(true);
    co_await WaitSeconds(0.5f);
    if (endExpChest) endExpChest->Calculate(true);
    co_await WaitSeconds(2.5f);
    ShowContinueButton();
    engine().time().targetFrameRate = kMenuFrameRate;
}

void UI::ShowCallout(const std::string& text, const Color& color, float seconds) {
    if (!calloutTMP) return;
    // The old timer must go before a new message starts. Otherwise a 1.4 s callout replaced after
    // 1.0 s would still run out at 1.4 s and take the new text away after 0.4 s.
    if (calloutRoutine.value) StopRoutine(calloutRoutine);
    calloutTMP->SetText(text);
    calloutTMP->color = color;
    GameObject& node = calloutTMP->transform().parent() ? calloutTMP->transform().parent()->gameObject() : calloutTMP->gameObject();
    node.SetActive(true);
    if (calloutAnimator) calloutAnimator->SetTrigger("pop");
    calloutRoutine = StartRoutine(CalloutFor(seconds));
}

Routine UI::CalloutFor(float seconds) {
    co_await WaitSeconds(seconds);
    // The handle is cleared first: HideCallout stops the routine that calloutRoutine names, which
    // would be this very one.
    calloutRoutine = {};
    HideCallout();
}

void UI::HideCallout() {
    if (!calloutTMP) return;
    if (calloutRoutine.value) StopRoutine(calloutRoutine);
    calloutRoutine = {};
    if (Transform* parent = calloutTMP->transform().parent()) SetShown(Ref<GameObject>(&parent->gameObject()), false);
}

void UI::PlayerMissed() {
    // A man who flew on past a bonus wheel he already hit has won its reward, not missed.
    if (!wheelPaid) ShowCallout(missedText, missedColor, calloutSeconds);
}

void UI::ShowEnemyWon(int numberEnemy) {
    if (!enemyNameWon) return;
    enemyNameWon->gameObject().SetActive(true);
    std::string name = "Opponent";
    Sprite flag;
    if (enemyLabel) enemyLabel(numberEnemy, name, flag);
    enemyNameWon->SetText(name + " WON");
    // Assigned even when empty, so the flag of an earlier winner does not stay beside a new name.
    if (enemyImageCountry) enemyImageCountry->sprite = flag;
}

void UI::HideEnemyWon() {
    if (enemyNameWon && enemyNameWon->gameObject().activeSelf()) enemyNameWon->gameObject().SetActive(false);
}

void UI::UpdateLevel() {
    if (levelTMP) levelTMP->SetText("LEVEL " + std::to_string(GameManager::Instance->GetSaveData().level));
}

void UI::UpdateBonus() {
    if (levelTMP) levelTMP->SetText("BONUS");
}

void UI::UpdateCoin() {
    if (coinTMP) coinTMP->SetText(std::to_string(GameManager::Coin));
}

// A reward text marks the wheel as paid, which silences a later PlayerMissed. A miss already on
// screen is recognised by its text and removed, while other callouts stay.
void UI::UpdateRewardSpin(const std::string& text) {
    if (rewardSpinTMP) rewardSpinTMP->SetText(text);
    // An empty text clears the wheel for the next match.
    wheelPaid = !text.empty();
    // He may drop into a sector after the miss was called.
    if (wheelPaid && calloutTMP && calloutTMP->text == missedText) HideCallout();
}

void UI::ShowMessage(const std::string& text) {
    if (!messageTMP) return;
    messageTMP->SetText(text);
    messageTMP->gameObject().SetActive(true);
}

void UI::LoadInputData(const std::string& name) {
    if (inputField) inputField->SetText(name);
}

void UI::ShowChestPanel(bool fromShop) {
    if (chest) chest->Show(fromShop);
}

void UI::ShowChestPanel(float delay, bool fromShop) {
    // Owed from this moment: closing the game during the delay must not lose it.
    if (chest) chest->Grant();
    StartRoutine(DelayChestPanel(delay, fromShop));
}

Routine UI::DelayChestPanel(float delay, bool fromShop) {
    co_await WaitSeconds(delay);
    ShowChestPanel(fromShop);
}

} // namespace gf
