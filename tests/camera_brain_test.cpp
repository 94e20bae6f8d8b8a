// Virtual cameras and the brain: live camera choice, eased blends, orbit axis, damping, lost targets.
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace gf {
namespace {

// Drives virtual cameras through whole engine frames and compares the brain's choice and the
// resulting main camera state with values worked out by hand. Each test gets a fresh engine,
// places cameras and targets with the helpers, then steps frames of a chosen length, because the
// brain picks the live camera and advances blends during a frame. A change made between frames
// therefore shows after the next one, and that frame still displays the old view when a blend
// starts.
struct CameraFixture : ::testing::Test {
    Engine engine;
    // Both references point into the engine, so it has to be declared before them.
    CameraBrain& brain = engine.System<CameraBrain>();
    CameraState& out = engine.System<MainCamera>().state;

    // No frame runs in here, so by the time the brain evaluates the camera its priority, lens and
    // enabled state are all set.
    VirtualCamera& MakeCamera(const char* name, int priority, glm::vec3 pos = {}, float fov = 60.0f,
                              bool enabled = true) {
        GameObject& obj = engine.scene().CreateObject(name);
        obj.transform().SetPosition(pos);
        auto& cam = obj.AddComponent<VirtualCamera>();
        cam.priority = priority;
        cam.lens.fieldOfView = fov;
        cam.SetEnabled(enabled);
        return cam;
    }
    Transform& MakeTarget(glm::vec3 pos) {
        GameObject& obj = engine.scene().CreateObject("target");
        obj.transform().SetPosition(pos);
        return obj.transform();
    }
};

TEST_F(CameraFixture, LiveCameraIsTheEnabledOneOfHighestPriorityNewestOnTies) {
    auto& a = MakeCamera("a", 10);
    auto& b = MakeCamera("b", 20, {}, 60.0f, false);
    auto& c = MakeCamera("c", 10);
    engine.Frame(0.02);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &c) << "tie: the most recently enabled";

    // Switching off and on with no frame between is enough to renew the camera's place in the
    // order.
    a.SetEnabled(false);
    a.SetEnabled(true);
    engine.Frame(0.02);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a) << "re-enabling makes it the newest";

    b.SetEnabled(true);
    engine.Frame(0.02);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &b);

    b.gameObject().SetActive(false);  // an inactive object's camera is not a candidate
    engine.Frame(0.02);
    // Back to a rather than c: both have priority 10, but a was enabled later.
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);

    c.priority = 30;  // priority is read every frame
    engine.Frame(0.02);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &c);
}

TEST_F(CameraFixture, BlendIsEasedOverOneSecondOnUnscaledTime) {
    MakeCamera("a", 10, {0, 0, 0}, 40.0f);
    engine.Frame(0.25);
    EXPECT_EQ(out.position, glm::vec3(0.0f)) << "the first live camera is cut to";
    auto& b = MakeCamera("b", 20, {10, 0, 0}, 80.0f);
    b.transform().SetEulerAngles({0, 90, 0});
    engine.time().timeScale = 0.0f;  // a paused game still blends

    struct Sample { float seconds; float weight; };
    // The weights follow 3t² - 2t³. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625, which puts x
    // at 1.5625 and the field of view at 46.25.
    const Sample samples[] = {{0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1.0f, 1.0f}};
    for (const auto& s : samples) {
        // Five frames cover the samples from 0 to 1 s, since the first one starts the blend at
        // weight 0.
        engine.Frame(0.25);  // the frame that sees the change still shows the old view
        SCOPED_TRACE(s.seconds);
        EXPECT_NEAR(out.position.x, 10.0f * s.weight, 1e-4f);
        EXPECT_NEAR(out.fieldOfView, 40.0f + 40.0f * s.weight, 1e-4f);
        EXPECT_NEAR(glm::degrees(glm::angle(out.rotation)), 90.0f * s.weight, 1e-2f);
        // The blend must be over at exactly one second, not a frame later.
        EXPECT_EQ(brain.IsBlending(), s.seconds < 1.0f);
    }
    EXPECT_EQ(brain.ActiveVirtualCamera(), &b);
}

TEST_F(CameraFixture, SwitchingMidBlendStartsFromTheViewOnScreen) {
    auto& a = MakeCamera("a", 10, {0, 0, 0});
    engine.Frame(0.1);
    auto& b = MakeCamera("b", 20, {10, 0, 0});
    engine.Frame(0.1);
    // The frame before this loop started the blend, so these five bring it to 0.5 s. The weight
    // there is 0.5, which gives x = 5.
    for (int i = 0; i < 5; ++i) engine.Frame(0.1);
    // A copy, because out is a live reference that the next frame overwrites.
    const glm::vec3 shown = out.position;
    ASSERT_NEAR(shown.x, 5.0f, 1e-3f);
    b.SetEnabled(false);
    engine.Frame(0.1);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);
    // A blend starting from b's own position would show 10 here instead of 5.
    EXPECT_NEAR(out.position.x, shown.x, 1e-4f) << "no jump when the live camera changes mid-blend";
    // Ten frames of 0.1 s make up the full second of the new blend.
    for (int i = 0; i < 10; ++i) engine.Frame(0.1);
    EXPECT_NEAR(out.position.x, 0.0f, 1e-4f);
}

TEST_F(CameraFixture, OrbitAxisTurnsByInputAndInversion) {
    struct Case { bool invert; float seconds; float heading; float x; };
    // At 90 degrees per second, one second gives a heading of 90 and, with radius 10, a camera at
    // x = -10. Three seconds give 270, which wraps to -90 and puts it at x = 10.
    const Case cases[] = {
        {false, 1.0f, 90.0f, -10.0f},
        {true, 1.0f, -90.0f, 10.0f},
        {false, 3.0f, -90.0f, 10.0f},  // wraps past 180
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        Transform& target = MakeTarget({0, 0, 0});
        // Each case makes its own camera, so the heading starts from zero again.
        auto& cam = MakeCamera("orbit", 50, {0, 0, -10});
        cam.body = VirtualCamera::Body::Orbital;
        ASSERT_NE(cam.orbitalBody(), nullptr);
        cam.orbital.radius = 10.0f;
        cam.orbital.heightOffset = 2.0f;
        cam.orbital.xAxis.maxSpeed = 90.0f;
        cam.orbital.xAxis.inputAxisValue = 1.0f;
        cam.orbital.xAxis.invertInput = c.invert;
        cam.SetFollow(&target);
        for (int i = 0; i < static_cast<int>(c.seconds * 10); ++i) engine.Frame(0.1);
        EXPECT_NEAR(cam.orbital.xAxis.value, c.heading, 1e-3f);
        EXPECT_NEAR(cam.transform().position().x, c.x, 1e-3f);
        EXPECT_NEAR(cam.transform().position().y, 2.0f, 1e-4f);
        engine.scene().Destroy(cam.gameObject());
        engine.scene().Destroy(target.gameObject());
        // A frame of zero length runs the engine without the destroyed pair and adds no time
        // before the next case.
        engine.Frame(0.0);
    }
}

TEST_F(CameraFixture, DampingConvergesAtTheSameRateForAnyFrameRate) {
    Transform& target = MakeTarget({0, 0, 0});
    auto& slow = MakeCamera("30fps", 10, {100, 0, 0});
    slow.positionDamping = 1.0f;
    slow.rotationDamping = 1.0f;
    slow.followOffset = {0, 0, -10};
    slow.SetFollow(&target);
    slow.SetLookAt(&target);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 30.0);
    const glm::vec3 at30 = slow.transform().position();
    // 99% of the gap closes in the damping time.
    EXPECT_NEAR(glm::length(at30 - glm::vec3(0, 0, -10)), 0.01f * glm::length(glm::vec3(100, 0, 10)), 0.05f);

    // A second engine gives the 60 fps camera its own clock, so both cover the same one second in
    // different steps.
    Engine other;
    GameObject& t2 = other.scene().CreateObject("target");
    auto& fast = other.scene().CreateObject("60fps").AddComponent<VirtualCamera>();
    fast.transform().SetPosition({100, 0, 0});
    fast.positionDamping = 1.0f;
    fast.followOffset = {0, 0, -10};
    fast.SetFollow(&t2.transform());
    for (int i = 0; i < 60; ++i) other.Frame(1.0 / 60.0);
    // Shrinking the gap by a fixed fraction per frame would fail here, as 60 frames would close
    // more of it than 30. The fraction has to depend on the frame's length.
    EXPECT_NEAR(glm::length(fast.transform().position() - at30), 0.0f, 1e-3f);

    // Three more seconds shrink the remaining gap a hundredfold each, to about a millionth of a
    // unit, far below the tolerance.
    for (int i = 0; i < 90; ++i) engine.Frame(1.0 / 30.0);
    EXPECT_NEAR(glm::length(slow.transform().position() - glm::vec3(0, 0, -10)), 0.0f, 1e-3f);
    const glm::vec3 fwd = slow.transform().forward();
    // From (0, 0, -10) the target at the origin lies straight along +z.
    EXPECT_NEAR(fwd.z, 1.0f, 1e-3f) << "aims at the target";
}

TEST_F(CameraFixture, LostTargetsAndCamerasDoNotCrash) {
    Transform& target = MakeTarget({0, 0, 5});
    auto& a = MakeCamera("a", 10, {1, 1, 1});
    auto& b = MakeCamera("b", 20);
    b.followOffset = {0, 2, -4};
    b.SetFollow(&target);
    b.SetLookAt(&target);
    engine.Frame(0.1);
    // Copied while the target still exists, as the pose that must survive its loss.
    const glm::vec3 held = b.transform().position();
    engine.scene().Destroy(target.gameObject());
    engine.Frame(0.1);
    engine.Frame(0.1);
    // The camera must report null for a destroyed target instead of handing out a stale pointer.
    EXPECT_EQ(b.Follow(), nullptr);
    EXPECT_EQ(b.LookAt(), nullptr);
    EXPECT_EQ(b.transform().position(), held) << "the camera keeps its last pose";

    // The reference b is not to be used from here on; what follows reads only a and the output.
    engine.scene().Destroy(b.gameObject());  // the live camera itself goes
    // One frame notices the loss and ten complete the one-second blend to a, which leaves one to
    // spare.
    for (int i = 0; i < 12; ++i) engine.Frame(0.1);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &a);
    EXPECT_NEAR(glm::length(out.position - glm::vec3(1, 1, 1)), 0.0f, 1e-4f);
}

} // namespace
} // namespace gf
