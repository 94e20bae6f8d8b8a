/*
 * Plays the game through the pointer, one decision per frame. EndOfFrame books coin changes, notes
 * what the car did, releases the last tap, clears tutorial panels and chests, and then hands over
 * to the phase in progress. The phases lead from the menu through the match, its end and the way
 * back, with a shop visit if that is switched on, to the menu again. What a match did is gathered
 * in members that StartMatch resets and Report prints as one line. A tap takes two frames, press
 * and release, so most steps check the game's state again later instead of assuming that a tap
 * worked.
 */
#include "app/autoplay.h"

#include "driving/car_controller.h"
#include "driving/player_controller.h"
#include "driving/speedometer.h"
#include "flight/man_controller.h"
#include "game/game_manager.h"
#include "game/ui.h"
#include "game/zone_manager.h"
#include "opponents/enemy_target.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/overlay.h"
#include "platform/ui/rect_transform.h"
#include "platform/storage/preference_store.h"
#include "rewards/chest.h"
#include "rewards/shop.h"

#include <algorithm>
#include <cmath>

namespace gf {

namespace {

// Indexed by the number of GameManager::gameMode, so the order has to follow that enum.
const char* const kSportNames[] = {"Soccer", "BasketBall", "Bowling", "SwimmingPool", "Golf"};
// Indexed by SpeedometerZone in WatchCar, so the order has to follow that enum.
const char* const kZoneNames[] = {"Yellow", "Green", "Red"};

// In the green band, a little past its outer edge: the next physics step must not carry the needle out.
constexpr float kGreenDepth = 0.3f;
// A drag step in pixels; any move of more than one pixel pushes the man by the same amount.
constexpr float kDragStep = 6.0f;
// Steering stops once the man would pass this close to the aim point.
constexpr float kSteerDeadZone = 0.3f;

bool Shown(const Ref<GameObject>& obj) { return obj && obj->activeInHierarchy(); }

// Gives null for a missing parent as well as a missing child. Tap takes null as a failed tap, so
// callers can nest the two without a check.
GameObject* Child(const Ref<GameObject>& parent, const char* name) {
    if (!parent) return nullptr;
    Transform* t = parent->transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

GameObject* Child(GameObject& parent, const char* name) {
    Transform* t = parent.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

ZoneManager* Zones(GameManager& gm) { return gm.GetComponent<ZoneManager>(); }

// Without a ZoneManager nothing counts as loading.
bool Loading(GameManager& gm) {
    ZoneManager* zm = Zones(gm);
    return zm && (zm->loading() || (zm->loadingPanel && zm->loadingPanel->activeInHierarchy()));
}

} // namespace

// A seed of 0 becomes 1, so the bot's own draws repeat from run to run unless another seed is
// given.
void Autoplay::Configure(const AutoplaySettings& settings) {
    settings_ = settings;
    random_.seed(settings.seed ? settings.seed : 1u);
}

Autoplay& StartAutoplay(Engine& engine, const AutoplaySettings& settings) {
    Autoplay& bot = engine.System<Autoplay>();
    bot.Configure(settings);
    return bot;
}

int AutoplayExitCode(Engine& engine) {
    const Autoplay* bot = engine.FindSystem<Autoplay>();
    return bot ? bot->exitCode() : 0;
}

// Only the press goes out here. The position is kept because the release, sent a frame later by
// EndOfFrame, has to land on the same spot.
void Autoplay::TapAt(float x, float y) {
    engine_.pointer().Press({x, y});
    pointerX_ = x;
    pointerY_ = y;
    releaseNext_ = true;
}

// True means that a press was sent, not that the button reacted. Callers that depend on the effect
// look for it in a later frame.
bool Autoplay::Tap(GameObject* node) {
    if (!node || !node->activeInHierarchy()) return false;
    auto* rt = node->GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return false;
    // The middle of the rectangle in its own coordinates: a corner at (-50, -20) and a size of
    // (100, 40) give (0, 0). The third component of 1 below lets the 3x3 matrix apply its
    // translation.
    const glm::vec2 mid = rt->rectMin() + rt->rectSize() * 0.5f;
    const glm::vec3 c = rt->LocalToCanvas() * glm::vec3(mid, 1.0f);
    const glm::vec2 px = canvas->CanvasToScreen({c.x, c.y});
    TapAt(px.x, px.y);
    return true;
}

// Ends a tap or a drag at the last known position. It does nothing when no finger is down, so
// callers need not check.
void Autoplay::ReleaseIfHeld() {
    if (!dragging_ && !releaseNext_) return;
    engine_.pointer().Release({pointerX_, pointerY_});
    dragging_ = false;
    releaseNext_ = false;
}

// Picks where in the needle's remaining sweep, which falls from 1 towards 0, the tap should go.
// With green at 0.4 and red at 0.2 the careful answer is 0.4 - 0.3 * 0.2 = 0.34.
float Autoplay::DrawShiftPoint(float red, float green) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (unit(random_) < settings_.miss) {
        // A careless tap: anywhere before the car would shift by itself.
        const float earliest = std::max(0.0f, red - 0.1f);
        // With red at 0.2 the range runs from 0.1 to 1, so a draw of 0.5 gives 0.1 + 0.9 * 0.5 =
        // 0.55, well before the green band.
        return earliest + (1.0f - earliest) * unit(random_);
    }
    return green - kGreenDepth * (green - red);
}

// The order matters: coins and the car are observed before the early returns, so frames spent on a
// release or a panel are still counted. Panels and chests come before the phases because they
// cover whatever phase is running.
void Autoplay::EndOfFrame() {
    if (finished()) return;
    // Every credit shows on the balance; purchases are counted by their price when they are made.
    if (GameManager::Instance) {
        // Only rises count, and the first balance seen is just a starting point. Going from 500 to
        // 650 adds 150; a purchase down to 350 adds nothing, but the next rise is measured from
        // 350.
        if (primed_ && GameManager::Coin > lastCoin_) earned_ += GameManager::Coin - lastCoin_;
        lastCoin_ = GameManager::Coin;
        primed_ = true;
    }
    if (phase_ == Phase::Match) WatchCar();
    if (releaseNext_) {
        engine_.pointer().Release({pointerX_, pointerY_});
        releaseNext_ = false;
        return;  // one event per frame: the release must be seen before the next press
    }
    GameManager* gm = GameManager::Instance;
    UI* ui = gm ? gm->GetUI() : nullptr;
    if (!gm || !ui) return;

    // The tutorial panels stop the clock until their button is pressed.
    for (const auto& [panel, button] : {std::pair{&ui->trainingPanel1, "Training1Button"},
                                        std::pair{&ui->trainingPanel2, "Training2Button"}})
        if (Shown(*panel)) {
            // A drag left over from steering has to end before the same pointer can press the
            // button.
            ReleaseIfHeld();
            if (!releaseNext_) Tap(Child(*panel, button));
            return;
        }
    if (OpenChest(*ui)) return;

    switch (phase_) {
    case Phase::Menu:
        // Play has been pressed once the menu is gone (after a bonus level the match flag never dropped).
        if (playPressed_ && !Shown(ui->mainMenu) && GameManager::MatchPlaying) {
            // Cleared so that the next match needs a new press of Play.
            playPressed_ = false;
            StartMatch(*gm);
            break;
        }
        // endedSince_ is set on the return to the menu, so Play waits 0.3 s of game time after
        // each match.
        if (Shown(ui->mainMenu) && !Loading(*gm) && engine_.time().timeDouble() - endedSince_ > 0.3) {
            if (std::string why; !gm->MatchReady(&why)) {
                // The game refuses to start a match it could not end; so does the player.
                Log::Error("autoplay: the game cannot start match " + std::to_string(played_ + 1) + " (" + why + "); stopping");
                // Raising played_ to the target makes finished() true, which stops further frames
                // of the bot, while stuck_ turns the exit code into 3.
                stuck_ = true;
                played_ = settings_.matches;
                engine_.quitRequested = true;
                break;
            }
            // Tap stands first so that it is tried again in each frame the menu stays up. The
            // second operand keeps an earlier press on record when a later tap fails.
            playPressed_ = Tap(Child(ui->mainMenu, "PlayButton")) || playPressed_;
        }
        break;
    case Phase::Match:
        WatchOutcome(*gm, *ui);
        // WatchOutcome may just have ended the match, and then no more input may go to the car or
        // the man.
        if (phase_ == Phase::Match) {
            // DriveCar goes first: a tap from it sets releaseNext_, which makes SteerMan hold
            // back, and DriveCar in turn does nothing during a drag.
            DriveCar();
            SteerMan();
        }
        break;
    case Phase::Ended:
        EndedScreens(*ui);
        break;
    case Phase::Leaving:
        Leaving(*gm, *ui);
        break;
    case Phase::Shop:
        VisitShop(*gm, *ui);
        break;
    }
}

// Level, sport and bonus are copied now because Report prints them much later, when the save may
// have moved on. A time of -1 means that the event has not happened yet. The coin counters are
// left alone, as Report resets them.
void Autoplay::StartMatch(GameManager& gm) {
    phase_ = Phase::Match;
    const SaveData save = gm.GetSaveData();
    level_ = save.level;
    sport_ = static_cast<int>(GameManager::gameMode);
    ZoneManager* zm = Zones(gm);
    bonus_ = zm && zm->BonusLvl();
    playTime_ = engine_.time().timeDouble();
    outcomeTime_ = driveSeconds_ = -1.0;
    outcome_.clear();
    zones_.clear();
    shiftClock_.clear();
    throwClock_ = endClock_ = -1.0;
    lastGear_ = 0;
    lastPerfect_ = 0;
    shiftAt_ = -1.0f;
    enemyWinner_ = -1;
    HookEnemyWon(gm);
}

// Puts the bot's listener around the callback already there and still calls that one, so the
// screens get their name and flag. hookedUi_ keeps a second match on the same UI from wrapping it
// again. The lambda holds this, so the bot must outlive its use.
void Autoplay::HookEnemyWon(GameManager& gm) {
    UI* ui = gm.GetUI();
    if (!ui || hookedUi_ == ui) return;
    hookedUi_ = ui;
    // The screens ask for the winning opponent's label when they name him: that is the winner,
    // unless the match had already been decided before.
    ui->enemyLabel = [this, names = ui->enemyLabel](int numberEnemy, std::string& name, Sprite& flag) {
        if (phase_ == Phase::Match && enemyWinner_ < 0) enemyWinner_ = numberEnemy;
        if (names) names(numberEnemy, name, flag);
    };
}

// Compares the car with the values kept from the frame before. Those are overwritten only at the
// end, because a shift must be judged by the old needle position.
void Autoplay::WatchCar() {
    GameManager* gm = GameManager::Instance;
    PlayerController* player = gm ? gm->playerController.get() : nullptr;
    CarController* car = player ? player->carController.get() : nullptr;
    Speedometer* gauge = car ? car->Speedometer() : nullptr;
    if (!car || !gauge) return;
    const double now = engine_.time().timeDouble();
    // The negative start value lets only the first frame at the wall set the times.
    if (car->IsWall() && driveSeconds_ < 0.0) {
        driveSeconds_ = now - playTime_;
        throwClock_ = FrameStartClock();
    }

    // A shift happened in the frame just run: judged on the needle as it stood before it.
    const int gear = car->Gear();
    // Going from gear 0 to 1 is the start and not a shift; 1 to 2 is the first one recorded.
    if (gear > lastGear_ && lastGear_ >= 1) {
        // A higher perfect count means green. Otherwise the old needle decides: with the green
        // edge at 0.4, a needle at 0.5 had not reached the band and stays yellow, while one at
        // 0.15 was past it and is red.
        SpeedometerZone zone = SpeedometerZone::Yellow;
        if (gauge->CountPerfect() > lastPerfect_) zone = SpeedometerZone::Green;
        else if (lastR_ < lastGreen_) zone = SpeedometerZone::Red;
        zones_.push_back(kZoneNames[static_cast<int>(zone)]);
        shiftClock_.push_back(FrameStartClock());
        // Makes DriveCar draw a new point for the next gear, also when the car shifted by itself.
        shiftAt_ = -1.0f;
    }
    lastGear_ = gear;
    lastPerfect_ = gauge->CountPerfect();
    // Turns the angle into the sweep that is left: a quarter of MAXANGLE gives 0.75. This is the
    // scale of the two fill amounts, so they can be compared directly.
    const float r = gauge->Angle() / -Speedometer::MAXANGLE + 1.0f;
    const float red = gauge->redLine ? gauge->redLine->fillAmount : 0.0f;
    const float green = gauge->greenLine ? gauge->greenLine->fillAmount : 0.0f;
    lastR_ = r;
    lastRed_ = red;
    lastGreen_ = green;
}

// Taps once the needle reaches the point drawn for this gear. EndOfFrame has already checked that
// the GameManager exists.
void Autoplay::DriveCar() {
    GameManager* gm = GameManager::Instance;
    PlayerController* player = gm->playerController.get();
    CarController* car = player ? player->carController.get() : nullptr;
    Speedometer* gauge = car ? car->Speedometer() : nullptr;
    if (!car || !gauge) return;
    const float r = gauge->Angle() / -Speedometer::MAXANGLE + 1.0f;
    const float red = gauge->redLine ? gauge->redLine->fillAmount : 0.0f;
    const float green = gauge->greenLine ? gauge->greenLine->fillAmount : 0.0f;

    if (!car->IsStart() || car->IsMaxGear() || player->delayInput || gm->firstTraining || dragging_) return;
    // Drawn once per gear and kept until WatchCar sees the shift. A new draw in each frame would
    // give the careless tap a new chance each time and raise its rate far above the setting.
    if (shiftAt_ < 0.0f) shiftAt_ = DrawShiftPoint(red, green);
    // The tap is read in the next frame, one physics step further on.
    if (r * 0.985f <= shiftAt_) {
        // With a shift point of 0.34 the tap already goes at 0.345, since 0.345 * 0.985 is about
        // 0.3398. On a 1280 x 720 screen it lands at (640, 216).
        const glm::ivec2 screen = engine_.System<Overlay>().screenSize;
        TapAt(screen.x * 0.5f, screen.y * 0.3f);
    }
}

// Predicts where the man will cross the target's plane and drags a fixed step in the direction of
// the error, frame after frame, until the predicted miss is inside the dead zone.
void Autoplay::SteerMan() {
    GameManager* gm = GameManager::Instance;
    PlayerController* player = gm->playerController.get();
    CarController* car = player ? player->carController.get() : nullptr;
    ManController* man = player ? player->manController.get() : nullptr;
    EnemyTarget* target = EnemyTarget::Instance.get();
    // Steering waits until the game takes correction touches, the touch that drove the car is over
    // and no release is owed.
    if (!player || !player->correctionTouch || player->carTouch || !man || !target || releaseNext_) return;
    if (car && !car->IsMaxGear()) return;
    Rigidbody* pelvis = man->rb_Pelvis.get();
    if (!pelvis || !man->gameObject().activeInHierarchy()) return;

    const glm::vec3 aim = target->ReturnPerfectPoint();
    const glm::vec3 p = pelvis->position(), v = pelvis->velocity();
    glm::vec2 push{0.0f};
    // The speed limit keeps the division below away from zero, and the position test keeps the
    // flight time positive.
    if (v.z > 0.5f && p.z < aim.z) {
        // Where he would cross the target's plane if left alone.
        const float g = -engine_.System<PhysicsWorld>().gravity().y;
        const float t = (aim.z - p.z) / v.z;
        const glm::vec2 cross{p.x + v.x * t, p.y + v.y * t - 0.5f * g * t * t};
        const glm::vec2 miss = glm::vec2(aim.x, aim.y) - cross;
        // The dead zone also keeps a zero vector out of normalize, which would give NaN.
        if (glm::length(miss) > kSteerDeadZone) push = glm::normalize(miss);
    }
    const glm::ivec2 screen = engine_.System<Overlay>().screenSize;
    // While the man is on course the finger stays down, so a later correction needs no new press.
    // It is lifted once he has passed the target or hardly moves forward.
    if (push == glm::vec2(0.0f)) {
        if (dragging_ && (v.z <= 0.5f || p.z >= aim.z)) ReleaseIfHeld();
        return;  // a finger held still does not push
    }
    if (!dragging_) {
        engine_.pointer().Press({screen.x * 0.5f, screen.y * 0.5f});
        pointerX_ = screen.x * 0.5f;
        pointerY_ = screen.y * 0.5f;
        dragging_ = true;
        return;  // the frame the finger goes down never pushes
    }
    // Pixels grow downwards, so a push up is a drag towards smaller y.
    const float x = pointerX_ + push.x * kDragStep, y = pointerY_ - push.y * kDragStep;
    // Steps add up, so a long push in one direction reaches the edge: from y = 360, the 57th step
    // up would give 18 and is refused.
    if (x < 20.0f || y < 20.0f || x > screen.x - 20.0f || y > screen.y - 20.0f) {
        ReleaseIfHeld();  // lift the finger and start again from the middle
        return;
    }
    // The next step and the final release both start from here, so it has to follow the finger.
    pointerX_ = x;
    pointerY_ = y;
    engine_.pointer().Move({x, y});
}

// Decides whether the match is over and how. An empty outcome_ means that it goes on; any other
// value stops the clocks and moves to the Ended phase.
void Autoplay::WatchOutcome(GameManager& gm, UI& ui) {
    const double now = engine_.time().timeDouble();
    // The bonus button is tested first, because a bonus level can end with MatchPlaying still
    // true.
    if (bonus_ && Shown(ui.continueFromBonusButton)) outcome_ = "bonus_over";
    else if (!GameManager::MatchPlaying) outcome_ = Shown(ui.losePanel) ? "lose" : "win";
    else if (now - playTime_ > kMatchTimeout) {
        Log::Error("autoplay: match " + std::to_string(played_ + 1) + " has not ended after " +
                   std::to_string(static_cast<int>(kMatchTimeout)) + " s of game time; stopping");
        outcome_ = "stuck";
    }
    if (outcome_.empty()) return;
    // Game time serves the length of the match, the unscaled clock the time line in the report.
    outcomeTime_ = now;
    endClock_ = FrameStartClock();
    endedSince_ = now;
    phase_ = Phase::Ended;
    ReleaseIfHeld();
    if (outcome_ == "stuck") {
        // Report counts the match by raising played_, so it has to run before played_ is set to
        // the target.
        Report("stuck");
        stuck_ = true;
        played_ = settings_.matches;
        engine_.quitRequested = true;
    }
    (void)gm;
}

// Waits for the button that fits the outcome. If it is not there or cannot be tapped, the phase
// stays and the next frame tries again.
void Autoplay::EndedScreens(UI& ui) {
    const double now = engine_.time().timeDouble();
    GameObject* button = nullptr;
    if (outcome_ == "win" && Shown(ui.continueButton)) button = ui.continueButton.get();
    // The lose panel's counters pay at once; a moment to let them show.
    else if (outcome_ == "lose" && now - endedSince_ > 1.0) button = Child(ui.losePanel, "RetryButton");
    else if (outcome_ == "bonus_over") button = ui.continueFromBonusButton.get();
    if (!button || !Tap(button)) return;
    leaveButton_ = button;
    // Starts the timeout that Stuck measures for the way back.
    lastLeaveTap_ = phaseSince_ = now;
    phase_ = Phase::Leaving;
}

// Back to the menu, with every chest of the match opened, before the line is written (or the shop visited).
void Autoplay::Leaving(GameManager& gm, UI& ui) {
    const double now = engine_.time().timeDouble();
    // Taps again each half second for as long as the button is still up.
    if (Shown(leaveButton_) && now - lastLeaveTap_ > 0.5) {
        // A panel that came up between press and release took the tap.
        Tap(leaveButton_.get());
        lastLeaveTap_ = now;
        return;
    }
    const bool chestOwed = ui.chest && ui.chest->Unopened() > 0;
    if (!Shown(ui.mainMenu) || Loading(gm) || chestOwed) {
        // Called in every waiting frame, but it acts only once the time limit has passed.
        Stuck("the way back to the menu");
        return;
    }
    if (settings_.shop && ui.shop) {
        phase_ = Phase::Shop;
        shopStep_ = ShopStep::Open;
        // The shop visit gets a full time limit of its own.
        phaseSince_ = now;
        return;
    }
    Report(outcome_.c_str());
    phase_ = Phase::Menu;
    endedSince_ = now;
    // Report has just raised played_, so this already counts the match that ended.
    if (finished()) engine_.quitRequested = true;
}

// Measures from phaseSince_, which has to be set on entering a phase that uses this check. Up to
// the limit it returns false and changes nothing.
bool Autoplay::Stuck(const char* what) {
    const double now = engine_.time().timeDouble();
    if (now - phaseSince_ <= kLeaveTimeout) return false;
    Log::Error(std::string("autoplay: ") + what + " after match " + std::to_string(played_ + 1) + " has taken more than " +
               std::to_string(static_cast<int>(kLeaveTimeout)) + " s of game time; stopping");
    Report("stuck");
    stuck_ = true;
    played_ = settings_.matches;
    engine_.quitRequested = true;
    return true;
}

// Taps a closed chest until it opens, then waits half a second and taps the close button. While it
// returns true, EndOfFrame leaves the current phase waiting.
bool Autoplay::OpenChest(UI& ui) {
    Chest* chest = ui.chest.get();
    if (!chest || !chest->gameObject().activeInHierarchy()) {
        // Reset once the panel is gone, so that the next one gets its own half second.
        chestOpenSince_ = -1.0;
        return false;
    }
    // The finger is lifted in this frame and the chest tapped in a later one.
    if (dragging_) {
        ReleaseIfHeld();
        return true;
    }
    if (!chest->isOpen) {
        if (chest->chestImage) Tap(&chest->chestImage->gameObject());
        return true;
    }
    // A moment to look at the rewards, as a player would.
    const double now = engine_.time().timeDouble();
    if (chestOpenSince_ < 0.0) chestOpenSince_ = now;
    if (now - chestOpenSince_ >= 0.5) Tap(chest->closeButton.get());
    return true;
}

// Does one step per call: open the shop, page through it, buy while the coins last, choose each
// new car, close. The match's line is printed only after closing, so that it includes the
// purchases.
void Autoplay::VisitShop(GameManager& gm, UI& ui) {
    Shop& shop = *ui.shop;
    GameObject& panel = shop.gameObject();
    const bool open = panel.activeInHierarchy();
    const int coins = GameManager::Coin;
    if (Stuck("the shop visit")) return;
    switch (shopStep_) {
    case ShopStep::Open:
        if (open) shopStep_ = ShopStep::Browse;
        else Tap(Child(ui.mainMenu, "ShopButton"));
        break;
    case ShopStep::Browse:
        // Every page once, up to the unique cars and the achievements.
        if (shop.page < Shop::MAXPAGE - 1) Tap(Child(panel, "ShopRight"));
        else shopStep_ = ShopStep::Buy;
        break;
    case ShopStep::Buy: {
        const std::vector<bool> unlocked = gm.UnlockedCars();
        const int size = static_cast<int>(shop.shopSlots.size());
        int cheapest = -1;
        // Page p holds the cars from p * size up to (p + 1) * size - 1, so with 9 slots page 1
        // covers cars 9 to 17. The search goes by page and compares no prices, so it finds the
        // cheapest only while randomCost rises from page to page.
        for (int page = 0; page < static_cast<int>(shop.randomCost.size()) && cheapest < 0; ++page)
            for (int car = page * size; car < std::min((page + 1) * size, static_cast<int>(unlocked.size())); ++car)
                if (!unlocked[static_cast<size_t>(car)]) cheapest = page;
        // The step stays at Buy after a chest, so chests are bought until the coins no longer
        // cover one.
        if (cheapest < 0) {
            // Nothing left to unlock at random: the coins go on chests.
            if (coins >= Shop::chestCost && Tap(Child(panel, "ChestButton"))) spent_ += Shop::chestCost;
            else if (coins < Shop::chestCost) shopStep_ = ShopStep::Close;
            break;
        }
        const int price = shop.randomCost[static_cast<size_t>(cheapest)];
        // Earlier pages have nothing locked, so when this price is too high the visit is over.
        if (coins < price) {
            shopStep_ = ShopStep::Close;
        } else if (shop.page != cheapest) {
            Tap(Child(panel, shop.page > cheapest ? "ShopLeft" : "ShopRight"));
        } else if (Tap(shop.randomButton.get())) {
            // Booked here because the balance check in EndOfFrame counts only rises. The old list
            // is kept so that Choose can tell which car is new.
            spent_ += price;
            unlockedBefore_ = unlocked;
            shopStep_ = ShopStep::Choose;
        }
        break;
    }
    // The game picks the car, so it is found by comparing the lists from before and after.
    // EndOfFrame uses the frame in between for the release, so the click is complete by now.
    case ShopStep::Choose: {
        const std::vector<bool> unlocked = gm.UnlockedCars();
        int car = -1;
        for (size_t c = 0; c < unlocked.size() && c < unlockedBefore_.size(); ++c)
            if (unlocked[c] && !unlockedBefore_[c]) car = static_cast<int>(c);
        // With a pageOffset of 9, car 13 sits in slot 4. No new car, or one outside this page,
        // fails the check below.
        const int slot = car - shop.pageOffset;
        if (car < 0 || slot < 0 || slot >= static_cast<int>(shop.shopSlots.size())) {
            Log::Error("autoplay: a random unlock in the shop unlocked no car on its page");
            shopStep_ = ShopStep::Buy;
            break;
        }
        Tap(&shop.shopSlots[static_cast<size_t>(slot)]->gameObject());
        shopStep_ = ShopStep::Buy;
        break;
    }
    // Taps the close button until the panel is gone, and only then reports and returns to the
    // menu.
    case ShopStep::Close:
        if (open) {
            Tap(Child(panel, "ShopClose"));
            break;
        }
        Report(outcome_.c_str());
        phase_ = Phase::Menu;
        endedSince_ = engine_.time().timeDouble();
        if (finished()) engine_.quitRequested = true;
        break;
    }
}

// At the end of a frame the clock minus the frame's length gives its start: 12.516 with a frame of
// 0.016 gives 12.500.
double Autoplay::FrameStartClock() const {
    return engine_.time().realtimeDouble() - static_cast<double>(engine_.time().unscaledDeltaTime());
}

// Counts the match first, so that numbering starts at 1, and prints it as one JSON object.
// Anything that did not happen is written as null.
void Autoplay::Report(const char* outcome) {
    ++played_;
    std::string zones = "[";
    // The separator comes before each entry except the first, so two shifts give ["Green", "Red"].
    for (size_t i = 0; i < zones_.size(); ++i) zones += (i ? ", \"" : "\"") + zones_[i] + "\"";
    zones += "]";
    char drive[32] = "null";
    if (driveSeconds_ >= 0.0) std::snprintf(drive, sizeof drive, "%.2f", driveSeconds_);
    std::string winner = "null";
    // A loss to opponent 2 gives "enemy2". If no opponent was named and the player did not win, it
    // stays null.
    if (std::string(outcome) == "win") winner = "\"player\"";
    else if (enemyWinner_ >= 0) winner = "\"enemy" + std::to_string(enemyWinner_) + "\"";
    std::string clock = "{\"shifts\": [";
    char number[32];
    for (size_t i = 0; i < shiftClock_.size(); ++i) {
        std::snprintf(number, sizeof number, "%s%.3f", i ? ", " : "", shiftClock_[i]);
        clock += number;
    }
    clock += "]";
    // Both times start at -1, so a negative value means that the event never came.
    for (const auto& [key, value] : {std::pair{"throw", throwClock_}, std::pair{"end", endClock_}}) {
        if (value < 0.0) std::snprintf(number, sizeof number, "null");
        else std::snprintf(number, sizeof number, "%.3f", value);
        clock += std::string(", \"") + key + "\": " + number;
    }
    clock += "}";
    int car = 0, unlocked = 0;
    if (GameManager* gm = GameManager::Instance) {
        car = gm->ChosenCar();
        for (bool open : gm->UnlockedCars()) unlocked += open ? 1 : 0;
    }
    const int chests = engine_.System<PreferenceStore>().prefs().GetInt(Chest::kOpenedKey, 0);
    std::fprintf(settings_.out,
                 "{\"match\": %d, \"level\": %d, \"sport\": \"%s\", \"bonus\": %s, \"outcome\": \"%s\", \"coins\": %d, "
                 "\"seconds\": %.2f, \"drive_seconds\": %s, \"zones\": %s, \"winner\": %s, \"clock\": %s, \"car\": %d, "
                 "\"unlocked\": %d, \"chests\": %d, \"earned\": %lld, \"spent\": %lld}\n",
                 played_, level_, kSportNames[sport_], bonus_ ? "true" : "false", outcome, GameManager::Coin,
                 outcomeTime_ - playTime_, drive, zones.c_str(), winner.c_str(), clock.c_str(), car, unlocked, chests,
                 earned_, spent_);
    // Reset here and not in StartMatch, so that credits between two matches go into the next line.
    earned_ = spent_ = 0;
    // Flushed per match, so that whoever reads the stream gets each line at once.
    std::fflush(settings_.out);
}

} // namespace gf
