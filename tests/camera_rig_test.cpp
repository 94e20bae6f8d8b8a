// The camera rig: live camera per switch, field of view by speed, perfect mode, the end camera's orbit.
#include "content/camera_rig_content.h"
#include "driving/simple_camera_controller.h"
#include "platform/camera/camera_brain.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gf {
namespace {

// Drives the camera rig in a real engine: a test calls a switch on the controller, steps frames so
// the rig and the brain can act on it, then reads back priorities, lens, orbit and live camera.
// State carries over from one step to the next within a test, so the order of calls matters there.
// The last test does without the fixture and checks the settings loader against small JSON files,
// by the values returned and the log lines added.
struct RigFixture : ::testing::Test {
    Engine engine{EngineConfig{.seed = 7}};
    GameObject& rigObject = BuildCameraRig(engine, DefaultCameraRigSettings());
    // Must stay below rigObject: members initialise in declaration order, and Instance is
    // dereferenced here, after BuildCameraRig has run.
    SimpleCameraController& rig = *SimpleCameraController::Instance;
    CameraBrain& brain = engine.System<CameraBrain>();
    Transform& car = engine.scene().CreateObject("car").transform();
    Transform& man = engine.scene().CreateObject("man").transform();

    void Frames(int n) { for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0); }
    float carFov() const { return rig.camCar->lens.fieldOfView; }
};

TEST_F(RigFixture, EachSwitchSetsPrioritiesEnablingAndTheLiveCamera) {
    ASSERT_EQ(SimpleCameraController::Instance.get(), &rig);
    ASSERT_NE(rig.orbitalTransposer, nullptr);
    rig.UpdateCarTransform(&car);
    EXPECT_EQ(rig.camCar->Follow(), &car);

    struct Row {
        const char* name;
        std::function<void()> apply;
        int prio[4];   // start, car, man, end
        bool on[4];
        VirtualCamera* live;
    };
    VirtualCamera* s = rig.camStart.get();
    VirtualCamera* c = rig.camCar.get();
    VirtualCamera* m = rig.camMan.get();
    VirtualCamera* e = rig.camEnd.get();
    // The rows run in turn on one rig, so each also tests leaving the state before it. The last
    // repeats the first to show that the end camera's priority falls back from 20 to 2.
    const Row rows[] = {
        {"start", [&] { rig.CameraOnStart(); }, {20, 15, 5, 2}, {true, false, false, false}, s},
        {"car", [&] { rig.CameraOnCar(); }, {10, 15, 5, 2}, {true, true, false, false}, c},  // start stays beneath
        {"man", [&] { rig.CameraOnMan(&man); }, {5, 10, 15, 2}, {false, false, true, false}, m},
        {"end", [&] { rig.CameraOnEnd(&man); }, {5, 10, 15, 20}, {false, false, true, true}, e},
        {"start again", [&] { rig.CameraOnStart(); }, {20, 15, 5, 2}, {true, false, false, false}, s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        r.apply();
        Frames(1);
        VirtualCamera* cams[] = {s, c, m, e};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cams[i]->priority, r.prio[i]) << i;
            EXPECT_EQ(cams[i]->enabled(), r.on[i]) << i;
        }
        // The enabled camera with the highest priority should win: in the car row both start (10)
        // and car (15) are on, so car is live.
        EXPECT_EQ(brain.ActiveVirtualCamera(), r.live);
        // Compares addresses, which works because r is a reference into rows; a copy would never
        // match the first row.
        EXPECT_EQ(brain.IsBlending(), &r != &rows[0]) << "the first view is cut to, the others blend";
    }
    EXPECT_EQ(m->Follow(), &man);

    engine.scene().Destroy(rigObject);
    Frames(1);
    EXPECT_FALSE(SimpleCameraController::Instance);
}

TEST_F(RigFixture, FieldOfViewFollowsSpeed) {
    rig.UpdateCarTransform(&car);
    // Widened first, so the 45 below must come from CameraOnCar and not from an untouched lens.
    rig.camCar->lens.fieldOfView = 90.0f;
    rig.CameraOnCar();
    EXPECT_EQ(carFov(), 45.0f) << "reset however wide it was";
    Frames(10);
    EXPECT_EQ(carFov(), 45.0f) << "a standing car keeps 45";

    struct Case { bool perfect; float speed; float firstFrame; float target; };
    const Case cases[] = {
        {false, 90.0f, 48.0f, 75.0f},    // 45 + 30 * 0.1
        {true, 90.0f, 45.9f, 81.0f},     // 45 + 36 * 0.025
        {false, -30.0f, 44.0f, 35.0f},   // rolling backwards narrows the view
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.speed);
        // Puts the view back to 45 with speed 0 and perfect off, so each first-frame value starts
        // from the same place. The speed has to be set after this call.
        rig.CameraOnCar();
        if (k.perfect) rig.Perfect();
        EXPECT_EQ(rig.isPerfect(), k.perfect);
        rig.speedCar = k.speed;
        Frames(1);
        // One frame closes a fraction t() of the gap to maxFov(): for speed -30 the gap is 35 - 45
        // = -10, and a tenth of it gives 44.
        EXPECT_NEAR(carFov(), k.firstFrame, 1e-4f);
        EXPECT_NEAR(rig.maxFov(), k.target, 1e-4f);
        // Enough for the slowest case: with t 0.025 a gap of 36 shrinks by a factor of 0.975 per
        // frame and ends below the 0.001 tolerance.
        Frames(600);
        EXPECT_NEAR(carFov(), k.target, 1e-3f);
    }
    rig.CameraOnCar();  // the next match's car: back to normal
    EXPECT_FALSE(rig.isPerfect());
    EXPECT_FLOAT_EQ(rig.t(), 0.1f);
    EXPECT_EQ(rig.speedCar, 0.0f);

    rig.speedCar = 90.0f;
    rig.CameraOnMan(&man);
    // Set again after the switch, so that a speed cleared by CameraOnMan could not be what holds
    // the view at 45.
    rig.speedCar = 90.0f;
    Frames(5);
    EXPECT_EQ(carFov(), 45.0f) << "not driven off the car camera";
}

TEST_F(RigFixture, EndCameraOrbitsInARandomDirectionAndReturnsToItsCreationPose) {
    VirtualCamera& end = *rig.camEnd;
    const glm::vec3 createdAt = end.transform().position();
    const glm::quat createdRot = end.transform().rotation();
    EXPECT_EQ(rig.startPosition, createdAt);

    Transform& stop = engine.scene().CreateObject("end trigger").transform();
    stop.SetPosition({0, 0, 80});
    int inverted = 0, draws = 0;
    for (int i = 0; i < 40; ++i) {
        rig.CameraOnEnd(&stop);  // a second call keeps orbiting and draws the direction anew
        ++draws;
        inverted += rig.orbitalTransposer->xAxis.invertInput ? 1 : 0;
        ASSERT_TRUE(rig.orbitalCamEnd());
        const float before = rig.orbitalTransposer->xAxis.value;
        Frames(2);
        EXPECT_FLOAT_EQ(rig.orbitalTransposer->xAxis.inputAxisValue, rig.xValue());
        const float turned = rig.orbitalTransposer->xAxis.value - before;
        EXPECT_EQ(turned < 0.0f, rig.orbitalTransposer->xAxis.invertInput) << "turns the drawn way";
    }
    // Both directions must turn up: 6 to 34 inverted out of 40 passes, a wide margin around the 20
    // an even draw would average.
    EXPECT_GT(inverted, 5);
    EXPECT_LT(inverted, draws - 5);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &end);
    EXPECT_EQ(end.LookAt(), &stop);
    EXPECT_NE(end.transform().position(), createdAt);

    rig.CameraOnMan(&man);
    EXPECT_FALSE(rig.orbitalCamEnd());
    EXPECT_FALSE(end.enabled());
    // Checked before another frame runs, so CameraOnMan itself has to restore the pose.
    EXPECT_EQ(end.transform().position(), createdAt);
    EXPECT_NEAR(glm::dot(end.transform().rotation(), createdRot), 1.0f, 1e-5f);
    Frames(3);
    EXPECT_EQ(end.transform().position(), createdAt) << "a disabled camera stays put";
}

TEST(CameraRigContent, LoadsTheAssetAndFallsBackOnBadFiles) {
    // Lines are still counted while the log is quiet, which the LineCount comparisons below depend
    // on.
    Log::SetQuiet(true);
    const int before = Log::LineCount();
    const CameraRigSettings shipped = LoadCameraRigSettings(CameraRigAssetPath());
    EXPECT_EQ(Log::LineCount(), before) << "the shipped file loads cleanly";
    EXPECT_TRUE(shipped.start.enabled);
    EXPECT_GT(shipped.start.priority, shipped.car.priority);

    const auto path = std::filesystem::temp_directory_path() / ("gf-rig-" + std::to_string(::getpid()) + ".json");
    struct Case { const char* text; bool logs; float startFov; };
    const Case cases[] = {
        {nullptr, true, 45.0f},                                          // missing
        {"{ \"cameras\": { \"start\": ", true, 45.0f},                   // cut short
        {"{ \"cameras\": { \"car\": { \"priority\": \"high\" } } }", true, 45.0f},
        {"{ \"cameras\": { \"car\": { \"binding\": \"sideways\" } } }", true, 45.0f},
        {"{ \"cameras\": { \"start\": { \"fieldOfView\": 50 } } }", false, 50.0f},  // others keep defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "missing");
        std::filesystem::remove(path);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader opens the file.
        if (c.text) std::ofstream(path) << c.text;
        const int lines = Log::LineCount();
        const CameraRigSettings s = LoadCameraRigSettings(path.string());
        EXPECT_EQ(Log::LineCount() - lines, c.logs ? 1 : 0);
        EXPECT_EQ(s.start.fieldOfView, c.startFov);
        EXPECT_EQ(s.car.priority, DefaultCameraRigSettings().car.priority);
    }
    std::filesystem::remove(path);
    Log::SetQuiet(false);
}

} // namespace
} // namespace gf
