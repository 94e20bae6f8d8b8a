// The player's man in flight, on the real physics: launch, drag steering, stuck test, backstop,
// water skip, golf wall bounce and the reports to the game manager.
#include "man_test_scene.h"

#include "flight/man_motion.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf {
namespace {

using man_test::ManScene;

void ExpectNear(const glm::vec3& got, const glm::vec3& want, float tol, const std::string& what = "") {
    EXPECT_LE(glm::length(got - want), tol) << what << ": got (" << got.x << ", " << got.y << ", " << got.z
                                            << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

class ManFlight : public ManScene {};

TEST_F(ManFlight, LaunchTurnsTheRootAndGivesEveryBodyTheSameImpulse) {
    physics().SetGravity(glm::vec3(0.0f));
    ManController& man = NewMan();
    const glm::vec3 start = catapult->transform().position();
    const glm::vec3 end = start + glm::vec3(0.0f, 0.0f, 20.0f);
    man.Start_(end, catapult->transform(), 45.0f);

    EXPECT_TRUE(man.gameObject().activeSelf());
    EXPECT_FALSE(man.IsCorrection());
    ExpectNear(man.transform().position(), start, 1e-4f, "root");
    const glm::quat want = EulerToQuat({45.0f, 0.0f, 0.0f});  // (90 - angle, 0, 0)
    EXPECT_GT(std::fabs(glm::dot(man.transform().rotation(), want)), 0.99999f);

    const glm::vec3 j = LaunchImpulse(end, start, 45.0f);
    ExpectNear(j, {0.0f, 12.378f, 17.506f}, 0.002f, "impulse");
    glm::vec3 momentum(0.0f);
    for (Rigidbody* b : man.Bodies()) {
        ExpectNear(b->velocity(), j / b->mass(), 1e-3f, b->gameObject().name);
        momentum += b->mass() * b->velocity();
    }
    ExpectNear(momentum, 11.0f * j, 1e-2f, "momentum");

    // The joints share the impulse out but keep the man's momentum.
    Frames(0.5);
    momentum = glm::vec3(0.0f);
    for (Rigidbody* b : man.Bodies()) momentum += b->mass() * b->velocity();
    ExpectNear(momentum, 11.0f * j, 0.03f * glm::length(11.0f * j), "momentum after 0.5 s");
}

TEST_F(ManFlight, CoincidingPointsGiveNoImpulseAndTheManDrops) {
    ManController& man = NewMan();
    const glm::vec3 start = catapult->transform().position();
    man.Start_(start, catapult->transform(), 45.0f);
    for (Rigidbody* b : man.Bodies()) ExpectNear(b->velocity(), glm::vec3(0.0f), 1e-6f, b->gameObject().name);
    Frames(0.5);
    const glm::vec3 p = man.rb_Pelvis->position();
    EXPECT_NEAR(p.y, start.y - 0.5f * 9.81f * 0.25f, 0.3f);
    EXPECT_NEAR(p.x, start.x, 0.2f);
    EXPECT_NEAR(p.z, start.z, 0.2f);
}

TEST_F(ManFlight, DragSteering) {
    ManController& man = StillMan();
    Frames(0.1);
    Pointer& pointer = engine->pointer();
    // One frame of the pointer, then one call of the steering; the pelvis's velocity change.
    auto frame = [&](auto feed) {
        feed();
        engine->Frame(kStep);
        const glm::vec3 before = man.rb_Pelvis->velocity();
        man.Correction();
        return man.rb_Pelvis->velocity() - before;
    };
    man.lastMousePosition = {900.0f, 900.0f, 0.0f};  // a push from here would be unmistakable
    ExpectNear(frame([&] { pointer.Press({100, 500}); }), glm::vec3(0.0f), 1e-5f, "button down");
    EXPECT_EQ(man.lastMousePosition, glm::vec3(100, 500, 0));
    ExpectNear(frame([&] {}), glm::vec3(0.0f), 1e-5f, "held still");
    ExpectNear(frame([&] { pointer.Move({101, 500}); }), glm::vec3(0.0f), 1e-5f, "one pixel");
    ExpectNear(frame([&] { pointer.Move({103, 500}); }), {1.5f, 0.0f, 0.0f}, 1e-4f, "two pixels right");
    ExpectNear(frame([&] { pointer.Move({103, 498}); }), {0.0f, 1.5f, 0.0f}, 1e-4f, "two pixels up");
    ExpectNear(frame([&] { pointer.Move({403, 898}); }), {0.9f, -1.2f, 0.0f}, 1e-4f, "a fast drag down right");
    EXPECT_EQ(man.lastMousePosition, glm::vec3(403, 898, 0));
    ExpectNear(frame([&] { pointer.Release({403, 898}); }), glm::vec3(0.0f), 1e-5f, "released");
    ExpectNear(frame([&] { pointer.Move({10, 10}); }), glm::vec3(0.0f), 1e-5f, "moving without the button");
    // A pointer that reports absurd positions still gives a push of the usual size, never NaN.
    for (const glm::vec2 far : {glm::vec2(3e38f, -3e38f), glm::vec2(-3e38f, 3e38f), glm::vec2(NAN, 5.0f)}) {
        frame([&] { pointer.Press({10, 10}); });
        const glm::vec3 push = frame([&] { pointer.Move(far); });
        EXPECT_TRUE(std::isfinite(push.x) && std::isfinite(push.y) && std::isfinite(push.z));
        EXPECT_LE(glm::length(push), 1.5f + 1e-3f);
        EXPECT_TRUE(std::isfinite(man.rb_Pelvis->velocity().x));
        pointer.Release({10, 10});
        engine->Frame(kStep);
    }
    // Only the pelvis is pushed.
    ManController& other = StillMan();
    Frames(0.1);
    other.lastMousePosition = {0, 0, 0};
    pointer.Press({0, 0});
    engine->Frame(kStep);
    other.Correction();
    pointer.Move({5, 0});
    engine->Frame(kStep);
    std::vector<glm::vec3> before;
    for (Rigidbody* b : other.Bodies()) before.push_back(b->velocity());
    other.Correction();
    for (size_t i = 1; i < before.size(); ++i) ExpectNear(other.Bodies()[i]->velocity(), before[i], 1e-6f, "body");
}

TEST_F(ManFlight, StuckSamplesSlowFastSlowSlowLoseAtTheFourth) {
    ManController& man = StillMan();
    // Samples at 3.0, 3.33, 3.66 and 3.99 s after enabling; fast only around the second.
    Frames(3.1);
    EXPECT_EQ(man.counterVelocityInvoke, 1);
    SetAllVelocities(man, {0.0f, 0.0f, 5.0f});
    Frames(0.3);  // 3.4: the second sample saw him move
    EXPECT_EQ(man.counterVelocityInvoke, 1);
    SetAllVelocities(man, {0.4f, -0.3f, 0.0f});  // sideways and down does not count as moving
    Frames(0.3);  // 3.7
    EXPECT_EQ(man.counterVelocityInvoke, 2);
    Frames(0.2);  // 3.9
    EXPECT_EQ(ui->loses, 0);
    EXPECT_TRUE(GameManager::MatchPlaying);
    Frames(0.14);  // 4.04
    EXPECT_EQ(man.counterVelocityInvoke, 3);
    EXPECT_EQ(ui->loses, 1);
    EXPECT_FALSE(GameManager::MatchPlaying);
    Frames(2.0);  // the test has stopped
    EXPECT_EQ(man.counterVelocityInvoke, 3);
}

TEST_F(ManFlight, TheBackstopLosesAfterThirtySecondsUnlessCancelled) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "left alone");
        gm->StartGame();
        const int losesBefore = ui->loses;
        ManController& man = StillMan();
        SetAllVelocities(man, {0.0f, 0.0f, 5.0f});  // never at rest
        Frames(10.0);
        if (cancel) man.StopFixStackRigidbody();
        Frames(19.9);
        EXPECT_EQ(ui->loses, losesBefore);
        EXPECT_EQ(man.counterVelocityInvoke, 0);
        Frames(0.2);
        EXPECT_EQ(ui->loses, losesBefore + (cancel ? 0 : 1));
        // Once the backstop has ended the flight, his coming to rest reports nothing more.
        SetAllVelocities(man, glm::vec3(0.0f));
        Frames(2.0);
        EXPECT_EQ(man.counterVelocityInvoke, cancel ? 3 : 0);
        engine->scene().Destroy(man.gameObject());
        engine->Frame(kStep);
    }
}

TEST_F(ManFlight, InABonusLevelTheBackstopEndsItWithoutALaterLosePanel) {
    zone->bonus = true;
    gm->StartGame();
    ui->continueFromBonusButton = Ref<GameObject>(&engine->scene().CreateObject("ContinueFromBonus"));
    ui->continueFromBonusButton->SetActive(false);
    ManController& man = StillMan();
    SetAllVelocities(man, {0.0f, 0.0f, 5.0f});  // still going when the backstop comes
    Frames(30.1);
    EXPECT_TRUE(ui->continueFromBonusButton->activeSelf());
    EXPECT_FALSE(zone->bonus);
    SetAllVelocities(man, glm::vec3(0.0f));  // now he comes to rest
    Frames(3.0);
    EXPECT_EQ(ui->loses, 0);
}

TEST_F(ManFlight, WinsAndHitsAsThePlayer) {
    ManController& man = StillMan();
    EXPECT_EQ(man.WhoHit(), 9);
    man.WhoWin();
    EXPECT_EQ(ui->wins, 1);
    EXPECT_FALSE(GameManager::MatchPlaying);
    // The stuck test and the backstop still report later; the game manager ignores them.
    Frames(31.0);
    EXPECT_EQ(ui->loses, 0);
}

TEST_F(ManFlight, WaterSkipsOrEndsTheFlight) {
    struct Case { glm::vec3 v; bool skips; };
    for (const Case& c : {Case{{0.0f, -10.0f, 20.0f}, true}, Case{{0.0f, -10.0f, 18.75f}, false},
                          Case{{1.5f, -6.0f, 25.0f}, true}}) {
        SCOPED_TRACE(::testing::Message() << c.v.z);
        ManController& man = StillMan();
        Frames(0.1);
        SetAllVelocities(man, c.v);
        man.ManSkipping();
        ASSERT_TRUE(man.waterEffect);
        EXPECT_TRUE(man.waterEffect->isPlaying());
        ExpectNear(man.waterEffect->transform().position(), man.rb_Pelvis->position(), 1e-4f, "splash");
        const glm::vec3 want = c.skips ? glm::vec3(c.v.x, c.v.y / -1.1f, c.v.z / 1.25f) : c.v;
        for (Rigidbody* b : man.Bodies()) ExpectNear(b->velocity(), want, 1e-4f, b->gameObject().name);
        engine->scene().Destroy(man.gameObject());
        engine->Frame(kStep);
    }
}

TEST_F(ManFlight, GolfWallBounceWithinTwoUnitsOnLayerThirteenOnly) {
    struct Case { bool reflect; int layer; bool bounces; };
    for (const Case& c : {Case{true, 13, true}, Case{true, 0, false}, Case{false, 13, false}}) {
        SCOPED_TRACE(::testing::Message() << "reflect " << c.reflect << ", layer " << c.layer);
        GameObject& wall = engine->scene().CreateObject("Wall");
        wall.SetLayer(c.layer);
        wall.transform().SetPosition({0.0f, 1.0f, 10.5f});  // its face at z = 10
        wall.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(6.0f, 6.0f, 1.0f));
        ManController& man = StillMan();
        man.golfWallReflect = c.reflect;
        Frames(0.1);
        SetAllVelocities(man, {0.0f, 0.0f, 8.0f});
        // Follow him until he bounces or comes within touching distance of the wall.
        bool bounced = false;
        float bounceZ = 0.0f;
        for (int i = 0; i < 100 && !bounced && man.rb_Pelvis->position().z < 8.6f; ++i) {
            const glm::vec3 head = man.rb_Head->velocity();
            engine->Frame(kStep);
            if (man.rb_Pelvis->velocity().z >= 0.0f) continue;
            bounced = true;
            bounceZ = man.rb_Pelvis->position().z;
            // Every body takes the head's velocity mirrored, 95 % as fast.
            const glm::vec3 want = glm::vec3(head.x, head.y, -head.z) * 0.95f;
            for (Rigidbody* b : man.Bodies()) ExpectNear(b->velocity(), want, 0.05f, b->gameObject().name);
        }
        EXPECT_EQ(bounced, c.bounces);
        if (c.bounces) {
            // In the first frame that finds the wall within 2 units ahead of the pelvis.
            EXPECT_GE(bounceZ, 8.0f - 0.01f);
            EXPECT_LE(bounceZ, 8.0f + 8.0f * static_cast<float>(kStep) + 0.01f);
        }
        engine->scene().Destroy(man.gameObject());
        engine->scene().Destroy(wall);
        engine->Frame(kStep);
    }
}

}  // namespace
}  // namespace gf
