// The player's side of a match with the real car, gauge, rig and game manager under Bullet: the start
// sequence, the tap lock, the first-training rule, the car phase ending on the third shift, the launch,
// and a whole car phase driven by a headless input script.
#include "driving_track.h"

#include "content/player_content.h"
#include "driving/player_controller.h"
#include "flight/man_controller.h"
#include "game/game_manager.h"
#include "opponents/enemy_target.h"
#include "opponents/follow_name.h"
#include "platform/core/input.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace gf {
namespace {

// Steps a small driving track frame by frame, at 1/60 s a frame, from a fixed seed. The
// constructor builds the rig, the ground, a barrier at z 80, a target at z 130, the player and the
// game manager, then runs one frame. A test raises MatchPlaying, calls Start_, sends taps through
// the engine's pointer, and reads the car, the cameras and the label. MatchPlaying, the game mode
// and the data folder outlive a fixture, so they have to be put back after use.
struct PlayerFixture : ::testing::Test {
    PlayerFixture() {
        folder = std::filesystem::temp_directory_path() / ("gf-player-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder of the same name may be left from an earlier run; a
        // save in it would change what the game manager loads.
        std::filesystem::remove_all(folder);
        previousFolder = DataFolder::Path();
        DataFolder::Set(folder.string());
        BuildCameraRig(engine);
        test::AddGround(engine);
        barrier = &test::AddStop(engine, 80.0f);
        GameObject& target = engine.scene().CreateObject("Target");
        target.transform().SetPosition({0.0f, 1.0f, 130.0f});
        target.AddComponent<EnemyTarget>().angle = 30.0f;
        player = &BuildPlayerController(engine);
        gm = &engine.scene().CreateObject("GameManager").AddComponent<GameManager>();
        gm->playerController = player;
        Frames(1);  // the game manager loads car 0 and resets the player before the first frame
        // With firstTraining on, taps shift nothing until its panel closes, so tests that tap
        // freely need it off.
        gm->firstTraining = gm->secondTraining = false;
    }
    ~PlayerFixture() override {
        // The flag is static: left up, the next test would begin inside a match.
        GameManager::MatchPlaying = false;
        DataFolder::Set(previousFolder);
        std::filesystem::remove_all(folder);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
    }
    // The added 0.5 rounds to the nearest frame, so a product just under a whole number loses
    // none: 0.35 s gives 21 frames, 0.2 s gives 12.
    void FramesFor(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // A tap lands in one frame; the release in the next.
    void Tap() {
        engine.pointer().Press({270.0f, 700.0f});
        Frames(1);
        engine.pointer().Release({270.0f, 700.0f});
        Frames(1);
    }
    // Starts a match and waits until the car drives.
    void StartAndWaitForTheCar() {
        GameManager::MatchPlaying = true;
        player->Start_(false);
        while (!car()->IsStart()) Frames(1);
    }
    CarController* car() const { return player->carController.get(); }
    SimpleCameraController& rig() const { return *SimpleCameraController::Instance; }
    FollowName& label() const { return *dynamic_cast<FollowName*>(player->followName.get()); }

    std::filesystem::path folder;
    std::string previousFolder;
    // Member initialisers run before the constructor's body, so the engine exists before the data
    // folder is switched. The raw pointers below refer to objects in its scene.
    Engine engine{EngineConfig{.seed = 21}};
    GameObject* barrier = nullptr;
    PlayerController* player = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(PlayerFixture, StartSequenceSwitchesTheCameraThenStartsTheCar) {
    ASSERT_NE(car(), nullptr);
    EXPECT_TRUE(rig().camStart->enabled());
    EXPECT_FALSE(rig().camCarOn());
    GameManager::MatchPlaying = true;
    const double t0 = engine.time().timeDouble();
    player->Start_(false);
    EXPECT_TRUE(player->carTouch);  // before the car moves
    double camAt = -1.0, carAt = -1.0;
    // The 5 s bound ends the wait if the car never starts; carAt then stays at -1 and the check
    // below fails instead of hanging.
    while (carAt < 0.0 && engine.time().timeDouble() - t0 < 5.0) {
        Frames(1);
        if (camAt < 0.0 && rig().camCarOn()) camAt = engine.time().timeDouble() - t0;
        if (carAt < 0.0 && car()->IsStart()) carAt = engine.time().timeDouble() - t0;
    }
    // Both moments are seen only after a whole frame, hence a tolerance of one and a half frames,
    // 0.025 s. The camera is due after 45 frames and the car after 195.
    EXPECT_NEAR(camAt, 0.75, 1.5 / 60.0);
    EXPECT_NEAR(carAt, 3.25, 1.5 / 60.0);
    EXPECT_TRUE(label().gameObject().activeSelf());
    EXPECT_EQ(label().Target(), &car()->transform());
    EXPECT_FLOAT_EQ(label().OffsetY(), car()->offsetY);
}

TEST_F(PlayerFixture, TapsAreLockedBrieflyAfterTheStartAndAfterEachShift) {
    StartAndWaitForTheCar();
    Tap();  // within 0.33 s of the start
    EXPECT_EQ(car()->Gear(), 1);
    FramesFor(0.35);
    Tap();
    EXPECT_EQ(car()->Gear(), 2);
    FramesFor(0.2);
    // This press lands 14 frames, about 0.23 s, after the one that shifted: one release frame, 12
    // waiting, one press.
    Tap();  // 0.2 s after the shift
    EXPECT_EQ(car()->Gear(), 2);
    FramesFor(0.15);
    // Now 25 frames, about 0.42 s, after the shift but only 11 after the refused tap, so a refused
    // tap does not start the lock again.
    Tap();  // past the lock
    EXPECT_EQ(car()->Gear(), 3);
}

TEST_F(PlayerFixture, ThirdShiftEndsTheCarPhaseInItsFrame) {
    StartAndWaitForTheCar();
    for (int shift = 0; shift < 3; ++shift) {
        FramesFor(0.4);
        // Pressed by hand because Tap() would run the release frame too, and the checks must see
        // the state right after the press frame. The release below takes effect only in the frame
        // that follows them.
        engine.pointer().Press({270.0f, 700.0f});
        Frames(1);
        engine.pointer().Release({270.0f, 700.0f});
        EXPECT_EQ(car()->Gear(), 2 + shift);
        // Gears go 2, 3, 4 over the three passes, and carTouch drops exactly on the last.
        EXPECT_EQ(player->carTouch, shift < 2);
        Frames(1);
    }
    EXPECT_TRUE(car()->IsMaxGear());
    FramesFor(0.4);
    Tap();
    EXPECT_EQ(car()->Gear(), 4);
}

TEST_F(PlayerFixture, FirstTrainingHoldsTapsUntilItsPanelMakesTheShift) {
    gm->firstTraining = true;
    StartAndWaitForTheCar();
    FramesFor(0.5);
    Tap();
    EXPECT_EQ(car()->Gear(), 1);
    // The needle nears the red band: time freezes for the panel.
    while (engine.time().timeScale != 0.0f && !car()->IsMaxGear()) Frames(1);
    // The loop also ends at top gear, so this tells a real freeze from a panel that never came.
    ASSERT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_EQ(car()->Gear(), 1);
    // Frames still run while time is frozen, so this tap does reach the player and must be
    // refused.
    Tap();
    EXPECT_EQ(car()->Gear(), 1);
    // Closing the panel makes the shift inside this call; the gear is checked with no frame in
    // between.
    gm->ShowFirstTraining(false);  // the panel's button
    EXPECT_EQ(car()->Gear(), 2);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    FramesFor(0.4);
    Tap();
    EXPECT_EQ(car()->Gear(), 3);
}

TEST_F(PlayerFixture, TapsOutsideAMatchAreIgnored) {
    StartAndWaitForTheCar();
    FramesFor(0.4);
    GameManager::MatchPlaying = false;  // the match has been decided
    Tap();
    EXPECT_EQ(car()->Gear(), 1);
    GameManager::MatchPlaying = true;
    // Shifts straight after the refused tap, which therefore started no lock.
    Tap();
    EXPECT_EQ(car()->Gear(), 2);
}

TEST_F(PlayerFixture, BarrierLaunchesTheManAndTheCameraFollowsHim) {
    StartAndWaitForTheCar();
    while (!car()->IsWall() && engine.time().timeDouble() < 30.0) Frames(1);
    ASSERT_TRUE(car()->IsWall());
    EXPECT_TRUE(player->correctionTouch);
    ASSERT_NE(player->manController.get(), nullptr);
    ManController& man = *player->manController;
    EXPECT_TRUE(man.gameObject().activeInHierarchy());
    Transform* pelvis = &man.rb_Pelvis->transform();
    // The camera follows the pelvis, the body that is thrown, and the label is checked against the
    // same transform.
    EXPECT_EQ(rig().camMan->Follow(), pelvis);
    EXPECT_TRUE(rig().camMan->enabled());
    EXPECT_FALSE(rig().camCarOn());
    EXPECT_EQ(label().Target(), pelvis);
    FramesFor(0.5);
    EXPECT_GT(pelvis->position().z, car()->transform().position().z);  // thrown ahead
}

TEST_F(PlayerFixture, BarrierBeforeTheThirdShiftLeavesTheCarPhaseOn) {
    // Close enough for the car to hit it before three shifts are made; the gear check below
    // confirms that.
    barrier->transform().SetPosition({0.0f, 1.0f, 12.0f});
    StartAndWaitForTheCar();
    FramesFor(0.4);
    Tap();
    while (!car()->IsWall() && engine.time().timeDouble() < 30.0) Frames(1);
    ASSERT_TRUE(car()->IsWall());
    ASSERT_LT(car()->Gear(), 4);
    // Two separate flags: the wall raises correctionTouch, while carTouch waits for the third
    // shift.
    EXPECT_TRUE(player->carTouch);
    EXPECT_TRUE(player->correctionTouch);
    const int gear = car()->Gear();
    FramesFor(0.4);
    Tap();  // still shifts the stopped car
    EXPECT_EQ(car()->Gear(), gear + 1);
}

TEST_F(PlayerFixture, SecondChanceResetGoesStraightToTheCarCamera) {
    player->Reset_(true);
    Frames(1);
    EXPECT_TRUE(rig().camCarOn());
    // The start camera may be off, or on without outranking the car camera; both leave the car
    // camera in view.
    EXPECT_FALSE(rig().camStart->enabled() && rig().camStart->priority > rig().camCar->priority);
    GameManager::MatchPlaying = true;
    const double t0 = engine.time().timeDouble();
    // This start places the car at x 4 and drives after 0.33 s instead of 3.25 s.
    player->Start_(4.0f, true);
    EXPECT_FLOAT_EQ(car()->transform().position().x, 4.0f);
    while (!car()->IsStart()) Frames(1);
    EXPECT_NEAR(engine.time().timeDouble() - t0, 0.33, 1.5 / 60.0);
    player->Reset_(false);
    EXPECT_FLOAT_EQ(car()->transform().position().x, car()->StartPos().x);
    EXPECT_TRUE(rig().camStart->enabled());
}

TEST_F(PlayerFixture, GolfGivesEveryNewManWallReflection) {
    const GameMode previous = GameManager::gameMode;
    struct Case { GameMode mode; bool reflect; };
    // Golf stands between the other two, so the bowling pass also shows that a new man does not
    // inherit the golf setting.
    for (const Case c : {Case{GameMode::Soccer, false}, Case{GameMode::Golf, true}, Case{GameMode::Bowling, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        player->Reset_(false);  // a new man, with his template's setting
        ASSERT_NE(player->manController.get(), nullptr);
        EXPECT_FALSE(player->manController->golfWallReflect);
        // The mode must be set before Start_, which applies the reflection itself: it is checked
        // before another frame runs.
        GameManager::gameMode = c.mode;
        GameManager::MatchPlaying = true;
        player->Start_(false);
        EXPECT_EQ(player->manController->golfWallReflect, c.reflect);
        Frames(1);
    }
    GameManager::gameMode = previous;
}

TEST_F(PlayerFixture, AnInputScriptDrivesAWholeCarPhase) {
    // Taps at game times: Play is pressed at 1.0 s by hand below, the car drives from 4.25 s.
    InputScript script;
    ASSERT_TRUE(script.Parse("# three shifts\n5.3 tap 270 700\n6.5 tap 270 700\n7.7 tap 270 700\n"));
    bool started = false;
    while (engine.time().realtimeDouble() < 20.0 && !car()->IsWall()) {
        if (!started && engine.time().realtimeDouble() >= 1.0) {
            GameManager::MatchPlaying = true;
            player->Start_(false);
            started = true;
        }
        // Fed before the frame, so a tap that has come due is seen by that same frame. The first
        // comes 1.05 s after the car starts and the others 1.2 s apart, well clear of the lock.
        script.Feed(engine.time().realtimeDouble(), engine.pointer());
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(car()->IsMaxGear());
    EXPECT_TRUE(car()->IsWall());
    EXPECT_FALSE(player->carTouch);
    EXPECT_TRUE(player->correctionTouch);
}

} // namespace
} // namespace gf
