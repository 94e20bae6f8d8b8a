#pragma once
// The built-in player: presses Play, shifts when the needle is in the green band (or, with the
// given chance per shift, at a random moment), steers the flying man towards the target, dismisses
// the tutorial panels, opens every chest it is given and presses Continue, Retry and the
// continue-from-bonus button. With `shop` it then visits the shop, looks at all four pages and
// spends its coins as a player would: random unlocks on the cheapest page that still has a locked
// car, each new car chosen at once, and chests once the first three pages are full. It plays
// through the pointer only, like a person, and prints one JSON line per match, after the match's
// chests and shop visit, with the coins it saw credited ("earned") and the prices it paid ("spent").
//
// It runs as an engine system: at the end of each frame it looks at the game and feeds the pointer
// events that the next frame will see, so the headless loop and the window run it alike.
#include "platform/core/engine.h"
#include "platform/core/ref.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace gf {

class GameManager;
class GameObject;
class UI;

struct AutoplaySettings {
    int matches = 1;
    double miss = 0.0;  // chance that a shift is a random tap
    uint32_t seed = 0;
    bool shop = false;  // visit the shop after every match
    FILE* out = stdout;
};

class Autoplay : public EngineSystem {
public:
    explicit Autoplay(Engine& engine) : engine_(engine) {}
    void Configure(const AutoplaySettings& settings);
    int order() const override { return 1000; }
    void EndOfFrame() override;

    int matchesPlayed() const { return played_; }
    // 0 once every match ended, 3 when one never did.
    int exitCode() const { return stuck_ ? 3 : 0; }
    bool finished() const { return played_ >= settings_.matches; }
    // A match that has not ended within this much game time is reported and the run stops; so is
    // a way back to the menu, or a shop visit, that takes longer than kLeaveTimeout.
    static constexpr double kMatchTimeout = 150.0;
    static constexpr double kLeaveTimeout = 90.0;

private:
    enum class Phase { Menu, Match, Ended, Leaving, Shop };
    enum class ShopStep { Open, Browse, Buy, Choose, Close };

    void StartMatch(GameManager& gm);
    void DriveCar();
    // Notes a shift or the stop at the barrier in the frame just run; every frame of a match, so
    // that the time is the frame's own even when the bot is busy releasing a tap.
    void WatchCar();
    void SteerMan();
    void WatchOutcome(GameManager& gm, UI& ui);
    void EndedScreens(UI& ui);
    void Leaving(GameManager& gm, UI& ui);
    bool OpenChest(UI& ui);  // true while a chest panel is up
    void VisitShop(GameManager& gm, UI& ui);
    bool Stuck(const char* what);
    void Report(const char* outcome);

    bool Tap(GameObject* node);         // a press now and a release on the next frame
    void TapAt(float x, float y);
    void ReleaseIfHeld();
    float DrawShiftPoint(float red, float green);
    void HookEnemyWon(GameManager& gm);

    Engine& engine_;
    AutoplaySettings settings_;
    std::mt19937 random_{1};
    Phase phase_ = Phase::Menu;
    bool playPressed_ = false;
    bool stuck_ = false;
    int played_ = 0;

    // The match being played.
    int level_ = 0;
    int sport_ = 0;
    bool bonus_ = false;
    double playTime_ = 0.0;
    double outcomeTime_ = -1.0;
    double driveSeconds_ = -1.0;
    std::string outcome_;
    std::vector<std::string> zones_;
    // When the shifts, the throw and the end happened: the start of the frame that saw them, in seconds
    // of the unscaled clock since start-up (the time line of --audio-out).
    std::vector<double> shiftClock_;
    double throwClock_ = -1.0;
    double endClock_ = -1.0;
    double FrameStartClock() const;
    int lastGear_ = 0;
    int lastPerfect_ = 0;
    float lastR_ = 1.0f, lastRed_ = 0.0f, lastGreen_ = 0.0f;
    float shiftAt_ = -1.0f;  // the needle's remaining sweep at which this gear's tap goes
    bool tappedThisGear_ = false;
    double endedSince_ = 0.0;
    int enemyWinner_ = -1;     // the opponent named as the winner of this match, or -1
    UI* hookedUi_ = nullptr;   // the screens whose opponent-won naming the bot listens to

    // Coins since the last line: credits seen on the balance, and the prices of what it bought.
    bool primed_ = false;
    int lastCoin_ = 0;
    long long earned_ = 0, spent_ = 0;
    double phaseSince_ = 0.0;    // when Leaving or Shop began
    double lastLeaveTap_ = -1.0;
    Ref<GameObject> leaveButton_;  // the Continue, Retry or continue-from-bonus button last tapped
    double chestOpenSince_ = -1.0;
    ShopStep shopStep_ = ShopStep::Open;
    std::vector<bool> unlockedBefore_;  // before the last random unlock

    // The pointer: a release owed to the last tap, and a drag in progress.
    bool releaseNext_ = false;
    bool dragging_ = false;
    float pointerX_ = 0.0f, pointerY_ = 0.0f;
};

// Makes the bot for this engine and starts it.
Autoplay& StartAutoplay(Engine& engine, const AutoplaySettings& settings);
// The run's exit code as far as the bot is concerned (0 when no bot runs).
int AutoplayExitCode(Engine& engine);

} // namespace gf
