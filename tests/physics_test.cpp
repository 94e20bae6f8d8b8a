// 3D physics on the real Bullet world: bodies, force modes, colliders, events, raycasts, wheels, joints.
#include "fixed_steps.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gf {
namespace {

// The length of one fixed step in seconds. Expected values are worked out from it: 100 steps are
// two seconds, and a push of 10 units per second squared lasting one step adds 10 * 0.02 = 0.2. It
// has to match the step that Steps() advances by, or the force and fall checks no longer agree
// with the world.
constexpr float kDt = 0.02f;

// Gives a floor whose top face lies at y: the box is 1 high and its centre is placed at y - 0.5.
// It has no Rigidbody, so it stays put, and resting heights elsewhere can be read as the distance
// from a body's centre to its lowest point.
GameObject& Ground(Engine& e, float y = 0.0f, const std::string& tag = "Ground") {
    GameObject& g = e.scene().CreateObject("ground");
    g.tag = tag;
    g.transform().SetLocalPosition({0, y - 0.5f, 0});
    g.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(400, 1, 400));
    return g;
}

// Makes a dynamic sphere. With the default radius it rests on Ground(e) with its centre at y =
// 0.5, and with the default mass an impulse equals the change in velocity. Several expected
// numbers lean on both defaults.
GameObject& Ball(Engine& e, const glm::vec3& at, float mass = 1.0f, float radius = 0.5f) {
    GameObject& b = e.scene().CreateObject("ball");
    b.transform().SetLocalPosition(at);
    b.AddComponent<SphereCollider>(glm::vec3(0.0f), radius);
    b.AddComponent<Rigidbody>().SetMass(mass);
    return b;
}

// Counts the events its object hears.
struct Listener : Component {
    // Trigger and collision events share the tags list, in the order heard, while last holds only
    // the latest collision. A test that cares about one kind of event should read its counter as
    // well as the tags.
    int triggers = 0, collisions = 0;
    std::vector<std::string> tags;
    Collision last;
    std::function<void(Collider&)> onTrigger;
    void OnTriggerEnter(Collider& other) override {
        ++triggers;
        tags.push_back(other.tag());
        // The hook runs after the counter and tag are stored, so an event is still counted when
        // the hook switches objects off.
        if (onTrigger) onTrigger(other);
    }
    void OnCollisionEnter(const Collision& c) override {
        ++collisions;
        tags.push_back(c.collider->tag());
        last = c;
    }
};

TEST(RigidbodyMotion, ADroppedBallFallsByHalfGTSquared) {
    Engine e;
    GameObject& b = Ball(e, {0, 100, 0});
    EXPECT_EQ(e.System<PhysicsWorld>().gravity(), glm::vec3(0, -9.81f, 0));
    Steps(e, 100);  // two seconds
    // The exact fall is 0.5 * 9.81 * 4 = 19.62, which puts the ball near y = 80.38. The allowed
    // error is 9.81 * 0.02 * 2, about 0.39. Velocity gains the same amount in each step, so it can
    // be held to a much tighter bound than position.
    const float t = 2.0f;
    // Stepping by whole steps is within g * dt * t of the exact fall.
    EXPECT_NEAR(b.transform().position().y, 100.0f - 0.5f * 9.81f * t * t, 9.81f * kDt * t);
    EXPECT_NEAR(b.GetComponent<Rigidbody>()->velocity().y, -9.81f * t, 1e-3f);
    EXPECT_NEAR(b.transform().position().x, 0.0f, 1e-6f);
}

TEST(RigidbodyMotion, GravityCanBeChangedAndSwitchedOffPerBody) {
    Engine e;
    auto& world = e.System<PhysicsWorld>();
    GameObject& a = Ball(e, {0, 0, 0});
    GameObject& b = Ball(e, {5, 0, 0});
    b.GetComponent<Rigidbody>()->SetUseGravity(false);
    // Fifty steps are one second, so a pull of 2 along z gives a speed of 2. The old downward pull
    // must be replaced and not added to, hence the check that y stays at zero.
    world.SetGravity({0, 0, 2});
    Steps(e, 50);
    EXPECT_NEAR(a.GetComponent<Rigidbody>()->velocity().z, 2.0f, 1e-3f);
    EXPECT_NEAR(a.GetComponent<Rigidbody>()->velocity().y, 0.0f, 1e-5f);
    // Compared exactly, since nothing may act on this body at all; even a tiny leftover of gravity
    // would show.
    EXPECT_EQ(b.GetComponent<Rigidbody>()->velocity(), glm::vec3(0.0f));
}

struct ForceCase {
    ForceMode mode;
    float mass;
    // Impulse gives 10 / mass and VelocityChange gives 10. Force and Acceleration act for one
    // step, so they are multiplied by kDt as well: Force on mass 4 gives 10 / 4 * 0.02 = 0.05, and
    // Acceleration gives 0.2 for either mass.
    float expectedDv;  // for a push of size 10 along x
};

TEST(RigidbodyMotion, ForceModesScaleByMassOnlyWhereTheyShould) {
    const ForceCase cases[] = {
        {ForceMode::Impulse, 1.0f, 10.0f},         {ForceMode::Impulse, 4.0f, 2.5f},
        {ForceMode::VelocityChange, 1.0f, 10.0f},  {ForceMode::VelocityChange, 4.0f, 10.0f},
        {ForceMode::Acceleration, 1.0f, 10.0f * kDt}, {ForceMode::Acceleration, 4.0f, 10.0f * kDt},
        {ForceMode::Force, 1.0f, 10.0f * kDt},     {ForceMode::Force, 4.0f, 2.5f * kDt},
    };
    for (const auto& c : cases) {
        // A new engine for each case, so no velocity is carried from one mode to the next.
        Engine e;
        e.System<PhysicsWorld>().SetGravity({0, 0, 0});
        GameObject& b = Ball(e, {0, 0, 0}, c.mass);
        Steps(e, 1);
        auto* rb = b.GetComponent<Rigidbody>();
        rb->AddForce({10, 0, 0}, c.mode);
        // Force and Acceleration reach the velocity only through a step, so all four modes are
        // read after one.
        Steps(e, 1);
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f) << "mode " << static_cast<int>(c.mode) << " mass " << c.mass;
        // One more step: forces were spent in the step they were given for.
        Steps(e, 1);
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f);
    }
}

TEST(RigidbodyMotion, TorqueInAccelerationAndVelocityChangeModesIgnoresInertia) {
    // A solid sphere's inertia is 0.4 * m * r * r: 0.1 for mass 1 and 3 for mass 30. Both must
    // reach the same spin, which shows that the inertia is cancelled out in these modes.
    for (float mass : {1.0f, 30.0f}) {
        Engine e;
        e.System<PhysicsWorld>().SetGravity({0, 0, 0});
        GameObject& b = Ball(e, {0, 0, 0}, mass);
        auto* rb = b.GetComponent<Rigidbody>();
        // Damping would take a little off the spin in each step and blur the comparison with 5 *
        // 0.02 = 0.1.
        rb->SetAngularDrag(0.0f);
        Steps(e, 1);
        rb->AddTorque({0, 5, 0}, ForceMode::Acceleration);
        Steps(e, 1);
        EXPECT_NEAR(rb->angularVelocity().y, 5.0f * kDt, 1e-4f) << "mass " << mass;
        rb->AddTorque({0, 0, 2}, ForceMode::VelocityChange);
        // Read without a step in between: a VelocityChange torque has to show in the angular
        // velocity at once.
        EXPECT_NEAR(rb->angularVelocity().z, 2.0f, 1e-5f);
        // With rotation frozen about x, a torque there stays finite and does nothing.
        rb->SetConstraints(kFreezeRotationX);
        // A frozen axis has no finite inertia to scale by, so turning an acceleration into a
        // torque there can produce infinity or NaN. One NaN would spread into the rotation, which
        // is why the quaternion is checked too.
        rb->AddTorque({3, 0, 0}, ForceMode::Acceleration);
        Steps(e, 1);
        EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-6f);
        EXPECT_FALSE(std::isnan(b.transform().rotation().w));
    }
}

TEST(RigidbodyMotion, KinematicBodiesIgnoreForcesAndMoveWhereTheyAreSent) {
    Engine e;
    GameObject& b = Ball(e, {0, 5, 0});
    auto* rb = b.GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    // The impulse must be dropped, not saved up. If it were kept, the body would shoot upwards
    // once it turns dynamic again below, and the final height check would fail.
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    Steps(e, 10);
    EXPECT_NEAR(b.transform().position().y, 5.0f, 1e-5f);
    rb->MovePosition({3, 5, 0});
    Steps(e, 1);
    EXPECT_NEAR(b.transform().position().x, 3.0f, 1e-4f);
    // Sent through a resting ball, it knocks the ball on.
    GameObject& other = Ball(e, {6, 5, 0});
    // Without gravity the ball stays at y = 5, in the path of the kinematic body.
    other.GetComponent<Rigidbody>()->SetUseGravity(false);
    for (int i = 1; i <= 10; ++i) {
        // Half a unit per step is 25 units per second, ending at x = 3 + 0.5 * 10 = 8. The struck
        // ball can only pick up speed if the world derives a velocity from these moves; a plain
        // jump from place to place would give it none.
        rb->MovePosition({3 + 0.5f * i, 5, 0});
        Steps(e, 1);
    }
    EXPECT_GT(other.GetComponent<Rigidbody>()->velocity().x, 5.0f);
    // Back to dynamic: it falls from where it stands.
    rb->SetIsKinematic(false);
    Steps(e, 10);
    // Still at x = 8 after ten dynamic steps, so the speed of the kinematic moves is not carried
    // over. The fall in that time is about 0.2, enough to pass below 4.9.
    EXPECT_NEAR(b.transform().position().x, 8.0f, 1e-4f);
    EXPECT_LT(b.transform().position().y, 4.9f);
}

TEST(RigidbodyMotion, ABodySwitchedOffAndOnStartsAtRestWhereItsObjectStands) {
    Engine e;
    e.System<PhysicsWorld>().SetGravity({0, 0, 0});
    GameObject& b = Ball(e, {0, 0, 0});
    auto* rb = b.GetComponent<Rigidbody>();
    rb->SetVelocity({0, 0, 5});
    Steps(e, 5);
    b.SetActive(false);
    // Deactivating takes the body out of the world at once, without waiting for a step.
    EXPECT_EQ(e.System<PhysicsWorld>().bodyCount(), 0u);
    b.transform().SetLocalPosition({10, 0, 0});
    b.SetActive(true);
    // A launch straight after switching on is kept; the old motion is not.
    rb->AddForce({0, 0, 2}, ForceMode::Impulse);
    Steps(e, 5);
    EXPECT_NEAR(b.transform().position().x, 10.0f, 1e-5f);
    // An impulse of 2 on mass 1 moves the ball 2 * 5 * 0.02 = 0.2. Had the earlier speed of 5
    // survived the switch, z would be 0.7.
    EXPECT_NEAR(b.transform().position().z, 0.2f, 1e-4f);
    EXPECT_NEAR(glm::length(rb->velocity() - glm::vec3(0, 0, 2)), 0.0f, 1e-5f);
}

TEST(RigidbodyMotion, TheDrawnPoseBlendsTheLastTwoSteps) {
    Engine e;
    e.System<PhysicsWorld>().SetGravity({0, 0, 0});
    GameObject& b = Ball(e, {0, 0, 0});
    auto* rb = b.GetComponent<Rigidbody>();
    Steps(e, 1);
    rb->SetVelocity({10, 0, 0});
    Steps(e, 1);
    const Transform& t = b.transform();
    ASSERT_TRUE(t.previousStep.valid);
    // One step at 10 units per second covers 0.2. The previous pose is still at 0, so a blend of
    // 0.5 draws the ball at 0.1. Column 3 of the glm matrix holds the translation.
    EXPECT_NEAR(t.position().x, 0.2f, 1e-5f);
    EXPECT_NEAR(t.previousStep.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.DrawMatrix(0.5f)[3].x, 0.1f, 1e-5f);
    // Placing the object by hand is a teleport: no blend from the old spot.
    b.transform().SetLocalPosition({50, 0, 0});
    Steps(e, 1);
    // The start of the blend has moved to 50 along with the object. If it had stayed at the old
    // spot, the ball would be drawn streaking across the whole gap for one step. The velocity
    // survives the move, hence 50.2.
    EXPECT_NEAR(t.previousStep.position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(t.position().x, 50.2f, 1e-4f);
}

TEST(Colliders, ChildCollidersMakeTheNearestBodysShape) {
    Engine e;
    Ground(e);
    GameObject& root = e.scene().CreateObject("car");
    root.transform().SetLocalPosition({0, 3, 0});
    auto& rb = root.AddComponent<Rigidbody>();
    rb.SetMass(10.0f);
    GameObject& part = e.scene().CreateObject("hull", &root.transform());
    part.transform().SetLocalPosition({0, -1, 0});
    part.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2, 1, 2));
    Steps(e, 1);
    // The hull has no Rigidbody of its own, so its collider belongs to the nearest one up the
    // hierarchy, and its offset of -1 becomes the body's centre of mass.
    EXPECT_EQ(part.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
    EXPECT_NEAR(rb.centerOfMass().y, -1.0f, 1e-4f);
    // A centre of mass set by hand replaces the computed one.
    rb.SetCenterOfMass({0, -0.5f, 0});
    EXPECT_NEAR(rb.worldCenterOfMass().y, root.transform().position().y - 0.5f, 1e-4f);
    Steps(e, 150);
    // It rests on the child's box, whose bottom is 1.5 below the root.
    EXPECT_NEAR(root.transform().position().y, 1.5f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(e.System<PhysicsWorld>().Raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The hit names the child's collider but the parent's body, so code that needs the object
    // carrying the body must go through hit.rigidbody.
    EXPECT_EQ(hit.collider, part.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidbody, &rb);
    // Reshaped and then removed, the part's shape follows at the next step.
    part.GetComponent<BoxCollider>()->SetSize({2, 3, 2});
    Steps(e, 100);
    EXPECT_NEAR(root.transform().position().y, 2.5f, 0.05f);
    // Only the collider component is destroyed; the hull object and the body live on, and the body
    // falls with no shape.
    e.scene().Destroy(*part.GetComponent<BoxCollider>());
    Steps(e, 30);
    EXPECT_LT(root.transform().position().y, 2.0f);  // nothing holds it up now
}

TEST(Colliders, StaticMeshesHoldBodies) {
    Engine e;
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Two triangles make a 20 by 20 square at y = 0. The vertex order turns both face normals
    // upwards, towards the falling ball.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    GameObject& g = e.scene().CreateObject("terrain");
    g.AddComponent<MeshCollider>(mesh);
    GameObject& b = Ball(e, {0, 2, 0});
    Steps(e, 100);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    // A broken mesh logs and is left out rather than crashing.
    auto broken = std::make_shared<CollisionMesh>();
    broken->vertices = {{0, 0, 0}};
    // Indices 1 and 2 point past the single vertex, so they have to be checked before anything
    // reads through them.
    broken->indices = {0, 1, 2};
    e.scene().CreateObject("broken").AddComponent<MeshCollider>(broken);
    Steps(e, 2);
}

// More resting contacts than the world keeps pooled (manifolds and pair algorithms): the rest are
// made on the heap and hold as well.
TEST(Colliders, MoreContactsThanThePoolsHoldAllHold) {
    Engine e;
    Ground(e);
    std::vector<GameObject*> balls;
    // Rows of 34 with 2 units between centres, so balls of radius 0.5 never touch each other and
    // each one adds a single contact pair with the ground. They start 0.1 above their resting
    // height and land well within the half second that is stepped.
    for (int i = 0; i < 1100; ++i) balls.push_back(&Ball(e, {2.0f * static_cast<float>(i % 34) - 34.0f, 0.6f, 2.0f * static_cast<float>(i / 34) - 34.0f}));
    Steps(e, 25);
    for (GameObject* b : balls) ASSERT_NEAR(b->transform().position().y, 0.5f, 0.05f) << b->transform().position().x;
}

TEST(Events, CollisionBeginFiresOnceWithTheOtherSide) {
    Engine e;
    GameObject& g = Ground(e);
    auto& groundEar = g.AddComponent<Listener>();
    GameObject& b = Ball(e, {0, 2, 0});
    auto& ballEar = b.AddComponent<Listener>();
    Steps(e, 150);  // falls, lands, rests
    // Counted once although the ball goes on resting for many steps: only the start of a contact
    // is an event. The ground hears it too, without having a Rigidbody.
    EXPECT_EQ(ballEar.collisions, 1);
    EXPECT_EQ(groundEar.collisions, 1);
    EXPECT_EQ(ballEar.tags, std::vector<std::string>{"Ground"});
    EXPECT_EQ(ballEar.last.transform, &g.transform());
    // The normal is given from the listener's side: for the ball it points up, away from the
    // ground.
    EXPECT_GT(ballEar.last.contact.normal.y, 0.9f);
    // Heard at impact, with the speed of a 1.5-unit fall.
    EXPECT_NEAR(ballEar.last.relativeVelocity.y, -std::sqrt(2.0f * 9.81f * 1.5f), 0.3f);
    EXPECT_EQ(groundEar.last.rigidbody, b.GetComponent<Rigidbody>());
}

TEST(Events, TheEventNamesThePartOfACompoundThatWasHit) {
    Engine e;
    Ground(e);
    GameObject& cart = e.scene().CreateObject("cart");
    cart.transform().SetLocalPosition({0, 0.5f, 0});
    cart.AddComponent<Rigidbody>().SetMass(50.0f);
    auto& cartEar = cart.AddComponent<Listener>();
    Collider* sides[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& side = e.scene().CreateObject(i ? "right" : "left", &cart.transform());
        side.tag = i ? "Right" : "Left";
        side.transform().SetLocalPosition({i ? 1.5f : -1.5f, 0, 0});
        sides[i] = &side.AddComponent<BoxCollider>();
    }
    // Placed over the centre of the right-hand part, so that is the part it lands on.
    GameObject& ball = Ball(e, {1.5f, 3, 0}, 1.0f, 0.3f);
    auto& ballEar = ball.AddComponent<Listener>();
    Steps(e, 60);
    ASSERT_GE(ballEar.collisions, 1);
    EXPECT_EQ(ballEar.last.collider, sides[1]);
    EXPECT_EQ(ballEar.last.rigidbody, cart.GetComponent<Rigidbody>());
    // The body's object hears its parts' contacts: the ground twice (one per part) and the ball.
    EXPECT_EQ(cartEar.collisions, 3);
    EXPECT_EQ(std::count(cartEar.tags.begin(), cartEar.tags.end(), "Ground"), 2);
}

// The gate fills x from 4.5 to 5.5. The ball has radius 0.5 and moves 0.2 per step without
// gravity, so it first touches at x = 4, after about 20 steps, and is clear at x = 6, after about
// 30. Step counts in the tests that use this scene follow from these numbers.
struct TriggerScene {
    Engine e;
    GameObject* gate = nullptr;
    GameObject* ball = nullptr;
    explicit TriggerScene(int ballLayer = 0) {
        e.System<PhysicsWorld>().SetGravity({0, 0, 0});
        gate = &e.scene().CreateObject("gate");
        gate->tag = "STOP";
        gate->SetLayer(8);
        gate->transform().SetLocalPosition({5, 0, 0});
        gate->AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 4, 4)).SetIsTrigger(true);
        ball = &Ball(e, {0, 0, 0});
        ball->SetLayer(ballLayer);
        ball->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
    }
};

TEST(Events, ABodyPassingThroughATriggerEntersOnce) {
    TriggerScene s;
    auto& ballEar = s.ball->AddComponent<Listener>();
    auto& gateEar = s.gate->AddComponent<Listener>();
    Steps(s.e, 100);  // through and well past
    // A hundred steps at full speed reach x = 20. Getting past 15 shows that the trigger did not
    // slow the ball, and the zero collision count below shows that a trigger overlap is not
    // reported as a collision.
    EXPECT_GT(s.ball->transform().position().x, 15.0f);
    EXPECT_EQ(ballEar.triggers, 1);
    EXPECT_EQ(gateEar.triggers, 1);
    EXPECT_EQ(ballEar.tags, std::vector<std::string>{"STOP"});
    EXPECT_EQ(ballEar.collisions, 0);
}

TEST(Events, TheLayerMatrixSilencesExcludedPairs) {
    TriggerScene s(3);
    s.e.System<PhysicsWorld>().IgnoreLayerCollision(3, 8);
    // The layers are given in the opposite order here, because excluding a pair must hold both
    // ways round.
    EXPECT_FALSE(s.e.System<PhysicsWorld>().LayersCollide(8, 3));
    auto& ballEar = s.ball->AddComponent<Listener>();
    Steps(s.e, 100);
    EXPECT_EQ(ballEar.triggers, 0);
    // Allowed again, a fresh pass is heard.
    s.e.System<PhysicsWorld>().IgnoreLayerCollision(3, 8, false);
    // The ball is at about x = 20 by now. Sent back for 150 steps it covers 30 units and crosses
    // the gate a second time.
    s.ball->GetComponent<Rigidbody>()->SetVelocity({-10, 0, 0});
    Steps(s.e, 150);
    EXPECT_EQ(ballEar.triggers, 1);
}

TEST(Events, AnObjectDeactivatedMidContactHearsNothingStale) {
    TriggerScene s;
    auto& ballEar = s.ball->AddComponent<Listener>();
    auto& gateEar = s.gate->AddComponent<Listener>();
    // Whichever side hears first switches the other off before it can hear.
    ballEar.onTrigger = [&](Collider&) { s.gate->SetActive(false); };
    gateEar.onTrigger = [&](Collider&) { s.ball->SetActive(false); };
    Steps(s.e, 40);
    // Either side may be told first, so only the sum is fixed. It stays at 1 only if each delivery
    // checks that both objects are still active, even for a contact found earlier in the same
    // step.
    EXPECT_EQ(ballEar.triggers + gateEar.triggers, 1);
    // Back on while still overlapping: a new contact, heard once by each.
    ballEar.onTrigger = gateEar.onTrigger = nullptr;
    ballEar.triggers = gateEar.triggers = 0;
    s.ball->SetActive(true);
    s.gate->SetActive(true);
    s.ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    s.ball->transform().SetLocalPosition({5, 0, 0});
    Steps(s.e, 5);
    EXPECT_EQ(ballEar.triggers, 1);
    EXPECT_EQ(gateEar.triggers, 1);
    // Destroyed inside the trigger: the gate hears no more of it.
    s.e.scene().Destroy(*s.ball);
    Steps(s.e, 5);
    // ballEar refers to a component of the destroyed object, so only gateEar may be read from here
    // on.
    EXPECT_EQ(gateEar.triggers, 1);
}

TEST(Events, ATriggerMovedWithItsObjectFindsARestingBody) {
    TriggerScene s;
    s.ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    auto& ballEar = s.ball->AddComponent<Listener>();
    Steps(s.e, 5);
    EXPECT_EQ(ballEar.triggers, 0);
    // The gate swings onto the ball, as sectors on a turning wheel do.
    for (int i = 0; i < 20; ++i) {
        // Twenty moves of 0.5 take the gate from x = 5 to -5, right over the ball at 0. The ball
        // itself never moves, so the event can only come from the trigger's changed pose.
        s.gate->transform().SetLocalPosition(s.gate->transform().localPosition() - glm::vec3(0.5f, 0.0f, 0.0f));
        Steps(s.e, 1);
    }
    EXPECT_EQ(ballEar.triggers, 1);
}

TEST(Raycasts, MaskLengthAndTriggers) {
    Engine e;
    auto& world = e.System<PhysicsWorld>();
    auto wall = [&](float x, int layer, bool trigger) -> GameObject& {
        GameObject& w = e.scene().CreateObject("wall" + std::to_string(layer));
        w.SetLayer(layer);
        w.transform().SetLocalPosition({x, 0, 0});
        w.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 4, 4)).SetIsTrigger(trigger);
        return w;
    };
    GameObject& near = wall(5, 3, false);
    GameObject& far = wall(10, 5, false);
    GameObject& ghost = wall(2, 6, true);
    RaycastHit hit;
    // No step has run yet, so the query itself must pick up colliders created since the last one.
    // With triggers ignored, the ghost wall at x = 2 is passed over and the near wall's face is
    // hit at 5 - 0.5 = 4.5.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.transform, &near.transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    // The direction has length 2, yet the distance comes back as 9.5: it is measured in world
    // units and not in multiples of the direction. The mask hides the nearer wall on layer 3.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {2, 0, 0}, hit, 100.0f, 1u << 5));
    EXPECT_EQ(hit.transform, &far.transform());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // With default arguments triggers count as hits, so the ghost is found first.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.transform, &ghost.transform());
    // The far wall's face is at 9.5, just beyond the 9.4 allowed. The zero direction below must
    // give a plain miss and not a division by zero.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit, 9.4f, 1u << 5));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {-1, 0, 0}, hit));
}

// A static collider is looked at again only when something about it changes; every kind of change counts.
TEST(Raycasts, StaticCollidersTakeEachChangeBeforeTheNextQuery) {
    Engine e;
    auto& world = e.System<PhysicsWorld>();
    GameObject& holder = e.scene().CreateObject("holder");
    GameObject& wall = e.scene().CreateObject("wall", &holder.transform());
    wall.transform().SetLocalPosition({5, 0, 0});
    auto& box = wall.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 4, 4));
    Steps(e, 2);
    // Returns -1 for a miss, so a check for a value below zero means that nothing was hit.
    auto nearest = [&](uint32_t mask = kAllLayers) {
        RaycastHit hit;
        return world.Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, mask, QueryTriggers::Ignore) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(nearest(), 4.5f, 1e-3f);
    // Moving the parent must move the child's shape as well: the wall is now at 3 + 5 = 8 and its
    // face at 7.5. A size of 3 then brings the face to 8 - 1.5 = 6.5, and a centre of -1 to 5.5.
    holder.transform().SetLocalPosition({3, 0, 0});
    EXPECT_NEAR(nearest(), 7.5f, 1e-3f);
    holder.transform().SetLocalScale({1, 1, 1});  // no change: still there
    EXPECT_NEAR(nearest(), 7.5f, 1e-3f);
    box.SetSize({3, 4, 4});
    EXPECT_NEAR(nearest(), 6.5f, 1e-3f);
    box.SetCenter({-1, 0, 0});
    EXPECT_NEAR(nearest(), 5.5f, 1e-3f);
    wall.SetLayer(7);
    EXPECT_LT(nearest(~(1u << 7)), 0.0f);
    EXPECT_NEAR(nearest(1u << 7), 5.5f, 1e-3f);
    box.SetIsTrigger(true);
    EXPECT_LT(nearest(), 0.0f);
    box.SetIsTrigger(false);
    // Detached, the wall keeps its place at x = 8, so moving the old parent to 50 must no longer
    // affect it.
    wall.transform().SetParent(nullptr);  // world pose kept
    holder.transform().SetLocalPosition({50, 0, 0});
    Steps(e, 1);
    EXPECT_NEAR(nearest(), 5.5f, 1e-3f);
    wall.SetActive(false);
    EXPECT_LT(nearest(), 0.0f);
    wall.SetActive(true);
    wall.transform().SetLocalPosition({4, 0, 0});
    // Without a parent the local position is the world position: 4 - 1 for the shifted centre -
    // 1.5 for half the size = 1.5.
    EXPECT_NEAR(nearest(), 1.5f, 1e-3f);
}

// A car body on four raycast wheels, front-wheel drive.
struct Car {
    // Plain pointers to objects in the engine's scene, so a Car must not be used after its Engine
    // is gone.
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    WheelCollider* wheels[4] = {};  // front-left, front-right, rear-left, rear-right
};

Car MakeCar(Engine& e, const glm::vec3& at) {
    Car c;
    c.root = &e.scene().CreateObject("car");
    c.root->transform().SetLocalPosition(at);
    // The hull spans y from 0 to 0.6 above the root, which keeps it clear of the ground while the
    // wheels carry the car from mounts at y = 0.
    c.root->AddComponent<BoxCollider>(glm::vec3(0, 0.3f, 0), glm::vec3(1.8f, 0.6f, 4.0f));
    c.rb = &c.root->AddComponent<Rigidbody>();
    c.rb->SetMass(1200.0f);
    // Set by hand below the hull's own centre, which keeps the car from tipping when the drive and
    // the springs push on it.
    c.rb->SetCenterOfMass({0, -0.1f, 0});
    const glm::vec3 mounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (int i = 0; i < 4; ++i) {
        GameObject& w = e.scene().CreateObject("wheel" + std::to_string(i), &c.root->transform());
        w.transform().SetLocalPosition(mounts[i]);
        c.wheels[i] = &w.AddComponent<WheelCollider>();
        c.wheels[i]->radius = 0.35f;
        c.wheels[i]->suspensionDistance = 0.3f;
    }
    return c;
}

TEST(Wheels, FrontWheelTorqueDrivesTheCarStraightDownItsLane) {
    Engine e;
    Ground(e);
    Car car = MakeCar(e, {0, 0.8f, 0});
    Steps(e, 100);  // settle on the springs
    ASSERT_TRUE(car.wheels[0]->isGrounded());
    EXPECT_NEAR(car.root->transform().position().z, 0.0f, 0.05f);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[3]->GetGroundHit(hit));
    // The car weighs 1200 * 9.81 = 11772, so at rest one wheel should carry about a quarter, 2943.
    // Measuring a single rear wheel also shows that the load is spread evenly.
    EXPECT_NEAR(hit.force * 4.0f, 1200.0f * 9.81f, 1200.0f);
    const float startX = car.root->transform().position().x;
    car.wheels[0]->motorTorque = car.wheels[1]->motorTorque = 1200.0f;
    float maxDrift = 0.0f;
    int steps = 0;
    // The step limit ends the loop if the car never gets there, and the check after it then
    // reports the failure.
    while (car.root->transform().position().z < 100.0f && steps < 2000) {
        Steps(e, 1);
        ++steps;
        maxDrift = std::max(maxDrift, std::abs(car.root->transform().position().x - startX));
    }
    EXPECT_LT(steps, 2000);
    EXPECT_LT(maxDrift, 0.1f);
    EXPECT_GT(car.rb->velocity().z, 10.0f);
    EXPECT_GT(car.wheels[0]->rpm(), 100.0f);
    // The visible wheel sits on the suspension below its mount.
    glm::vec3 p;
    glm::quat r;
    car.wheels[2]->GetWorldPose(p, r);
    // With the ground at 0, a standing wheel's centre is one radius up, 0.35, however far the
    // spring is pressed in.
    EXPECT_NEAR(p.y, 0.35f, 0.08f);
}

// Eleven bodies in the usual order, joined like a man.
struct Ragdoll {
    // The order matters to the tests: bodies[0] is the pelvis, joints[0] ties the left thigh to
    // it, and joints[1] is the left knee. Add new parts at the end. The pointers refer to objects
    // in the engine's scene.
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
};

Ragdoll MakeRagdoll(Engine& e, const glm::vec3& at) {
    Ragdoll r;
    GameObject& root = e.scene().CreateObject("man");
    root.transform().SetLocalPosition(at);
    auto body = [&](const char* name, glm::vec3 pos, glm::vec3 size) -> Rigidbody& {
        GameObject& o = e.scene().CreateObject(name, &root.transform());
        o.tag = "Man";
        o.transform().SetLocalPosition(pos);
        o.AddComponent<BoxCollider>(glm::vec3(0.0f), size);
        auto& rb = o.AddComponent<Rigidbody>();
        // Mass follows volume at a density of 300, so the pelvis weighs 0.35 * 0.2 * 0.2 * 300 =
        // 4.2.
        rb.SetMass(size.x * size.y * size.z * 300.0f);
        r.bodies.push_back(&rb);
        return rb;
    };
    Rigidbody& pelvis = body("pelvis", {0, 0, 0}, {0.35f, 0.2f, 0.2f});
    Rigidbody& lThigh = body("lthigh", {-0.1f, -0.3f, 0}, {0.12f, 0.4f, 0.12f});
    Rigidbody& lCalf = body("lcalf", {-0.1f, -0.75f, 0}, {0.1f, 0.4f, 0.1f});
    Rigidbody& rThigh = body("rthigh", {0.1f, -0.3f, 0}, {0.12f, 0.4f, 0.12f});
    Rigidbody& rCalf = body("rcalf", {0.1f, -0.75f, 0}, {0.1f, 0.4f, 0.1f});
    Rigidbody& spine = body("spine", {0, 0.35f, 0}, {0.35f, 0.45f, 0.2f});
    Rigidbody& lArm = body("larm", {-0.35f, 0.45f, 0}, {0.3f, 0.1f, 0.1f});
    Rigidbody& lFore = body("lfore", {-0.65f, 0.45f, 0}, {0.3f, 0.08f, 0.08f});
    Rigidbody& rArm = body("rarm", {0.35f, 0.45f, 0}, {0.3f, 0.1f, 0.1f});
    Rigidbody& rFore = body("rfore", {0.65f, 0.45f, 0}, {0.3f, 0.08f, 0.08f});
    Rigidbody& head = body("head", {0, 0.75f, 0}, {0.2f, 0.25f, 0.2f});
    // The joint sits on the child and points at the parent. The anchor is in the child's space:
    // the left thigh's centre is at -0.3, so an anchor of 0.2 lies at -0.1, the underside of the
    // pelvis. All fields are filled in before the first step, and the matching point on the parent
    // is read later through connectedAnchor().
    auto join = [&](Rigidbody& child, Rigidbody& parent, glm::vec3 anchor, bool hinge, glm::vec3 axis) {
        Joint* j;
        if (hinge) {
            auto& h = child.gameObject().AddComponent<HingeJoint>();
            h.useLimits = true;
            h.limits = {-120.0f, 10.0f};
            j = &h;
        } else {
            j = &child.gameObject().AddComponent<CharacterJoint>();
        }
        j->connectedBody = &parent;
        j->anchor = anchor;
        j->axis = axis;
        r.joints.push_back(j);
    };
    // Each part but the pelvis is a child exactly once, so ten joints tie the eleven bodies into a
    // tree with no loops. Hips, spine, shoulders and neck are CharacterJoints; knees and elbows
    // are hinges.
    join(lThigh, pelvis, {0, 0.2f, 0}, false, {0, -1, 0});
    join(lCalf, lThigh, {0, 0.2f, 0}, true, {1, 0, 0});
    join(rThigh, pelvis, {0, 0.2f, 0}, false, {0, -1, 0});
    join(rCalf, rThigh, {0, 0.2f, 0}, true, {1, 0, 0});
    join(spine, pelvis, {0, -0.22f, 0}, false, {0, 1, 0});
    join(lArm, spine, {0.15f, 0, 0}, false, {-1, 0, 0});
    join(lFore, lArm, {0.15f, 0, 0}, true, {0, 0, 1});
    join(rArm, spine, {-0.15f, 0, 0}, false, {1, 0, 0});
    join(rFore, rArm, {-0.15f, 0, 0}, true, {0, 0, 1});
    join(head, spine, {0, -0.12f, 0}, false, {0, 1, 0});
    return r;
}

TEST(Joints, ARagdollDroppedFromThreeUnitsStaysJointed) {
    Engine e;
    Ground(e);
    Ragdoll man = MakeRagdoll(e, {0, 3, 0});
    ASSERT_EQ(man.bodies.size(), 11u);
    // A hard landing may stretch a joint for a moment; it never parts, and it closes again.
    float worst = 0.0f, worstSettled = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Steps(e, 1);
        for (auto* j : man.joints) {
            ASSERT_TRUE(j->isConnected());
            // The same joint point seen from both bodies. The distance between the two is how far
            // the joint has been pulled apart.
            const glm::vec3 a = j->transform().TransformPoint(j->anchor);
            const glm::vec3 b = j->connectedBody->transform().TransformPoint(j->connectedAnchor());
            worst = std::max(worst, glm::length(a - b));
            // Only the last 50 of 200 steps count as settled, after three seconds of falling and
            // landing.
            if (i >= 150) worstSettled = std::max(worstSettled, glm::length(a - b));
        }
    }
    EXPECT_LT(worst, 0.15f);
    EXPECT_LT(worstSettled, 0.01f);
    for (auto* b : man.bodies) {
        EXPECT_GT(b->transform().position().y, -0.05f);
        // Even the lowest part, a calf, starts at 3 - 0.75 = 2.25, so a height below 1.2 means
        // each part has really fallen. The lower bound leaves a little room for sinking into the
        // ground.
        EXPECT_LT(b->transform().position().y, 1.2f);  // it came down
    }
    // A knee bends within its limits.
    auto* knee = dynamic_cast<HingeJoint*>(man.joints[1]);
    ASSERT_NE(knee, nullptr);
    // The limits are -120 and 10 degrees; 5 degrees of slack on each side allow for the solver
    // giving way a little.
    EXPECT_GE(knee->angle(), -125.0f);
    EXPECT_LE(knee->angle(), 15.0f);
}

TEST(Joints, DestroyingAJoinedBodyLeavesTheOtherFree) {
    Engine e;
    Ragdoll man = MakeRagdoll(e, {0, 3, 0});
    Steps(e, 2);
    e.scene().Destroy(man.bodies[0]->gameObject());  // the pelvis
    Steps(e, 20);
    // This joint component sits on the left thigh, so the pointer outlives the pelvis and the
    // joint only loses its connection. The knee joins two surviving bodies and must stay
    // connected.
    EXPECT_FALSE(man.joints[0]->isConnected());
    EXPECT_TRUE(man.joints[1]->isConnected());
}

} // namespace
} // namespace gf

namespace gf {
namespace {

TEST(Determinism, TheSameSceneStepsToTheSamePoses) {
    auto run = [] {
        Engine e;
        Ground(e);
        Ragdoll man = MakeRagdoll(e, {0, 3, 0});
        Car car = MakeCar(e, {4, 0.8f, 0});
        car.wheels[0]->motorTorque = car.wheels[1]->motorTorque = 900.0f;
        // The same change of velocity for each body whatever its mass, so the man is thrown as a
        // whole and the joints are not strained at the start.
        for (auto* b : man.bodies) b->AddForce({1, 4, 2}, ForceMode::VelocityChange);
        Steps(e, 120);
        std::vector<float> out;
        for (auto* b : man.bodies) {
            const glm::vec3 p = b->transform().position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        const glm::vec3 c = car.root->transform().position();
        out.insert(out.end(), {c.x, c.y, c.z});
        return out;
    };
    // Exact comparison of 36 floats, with no tolerance. Each run builds its own engine, so any
    // dependence on memory addresses, unordered containers or state left from the first run can
    // show up as a difference. The scene mixes contacts, joints and driven wheels to cover all
    // three.
    EXPECT_EQ(run(), run());
}

} // namespace
} // namespace gf
