// The 2D world on real Box2D: a motor-driven wheel joint, the simulation switch, poses into the scene.
#include "fixed_steps.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics2d/collider2d.h"
#include "platform/physics2d/physics2d_world.h"
#include "platform/physics2d/rigidbody2d.h"
#include "platform/physics2d/wheel_joint2d.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

namespace gf {
namespace {

// A wheel turning on a joint fixed to the world, the way a bonus wheel hangs.
struct SpinWheel {
    Engine e;
    GameObject* rotator = nullptr;
    GameObject* wheel = nullptr;
    WheelJoint2D* joint = nullptr;
    Rigidbody2D* body = nullptr;
    SpinWheel() {
        rotator = &e.scene().CreateObject("rotator");
        rotator->transform().SetLocalPosition({2, 3, 7});
        wheel = &e.scene().CreateObject("wheel", &rotator->transform());
        auto& disc = wheel->AddComponent<CircleCollider2D>();
        disc.radius = 2.0f;
        body = &wheel->AddComponent<Rigidbody2D>();
        body->SetMass(20.0f);
        joint = &rotator->AddComponent<WheelJoint2D>();
        joint->connectedBody = body;
        joint->suspension.frequency = 0.0f;  // a rigid axle
    }
};

TEST(WheelJoint2DMotor, TurnsTheWheelAtTheSetSpeedAndTurnsItsObject) {
    SpinWheel w;
    w.joint->SetMotor({90.0f, 10000.0f});
    w.joint->SetUseMotor(true);
    Steps(w.e, 50);
    ASSERT_TRUE(w.joint->isConnected());
    EXPECT_NEAR(w.joint->jointSpeed(), 90.0f, 0.5f);
    EXPECT_NEAR(w.body->angularVelocity(), 90.0f, 0.5f);
    // The axle holds the wheel where it hangs, under gravity.
    EXPECT_NEAR(w.wheel->transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(w.wheel->transform().position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(w.wheel->transform().position().z, 7.0f, 1e-6f);
    // The 3D object turns about z with the 2D body.
    const glm::vec3 right = w.wheel->transform().right();
    const float turned = glm::degrees(std::atan2(right.y, right.x));
    EXPECT_NEAR(std::remainder(turned - w.body->rotation(), 360.0f), 0.0f, 0.1f);
    EXPECT_GT(std::abs(w.body->rotation()), 10.0f);
    // The motor is replaced as a whole: a new speed and direction.
    w.joint->SetMotor({-45.0f, 10000.0f});
    Steps(w.e, 25);
    EXPECT_NEAR(w.joint->jointSpeed(), -45.0f, 0.5f);
    EXPECT_EQ(w.joint->motor(), (JointMotor2D{-45.0f, 10000.0f}));
    // A motor with no torque drives nothing; with the motor off, a free wheel spins on.
    w.joint->SetMotor({720.0f, 0.0f});
    Steps(w.e, 10);
    EXPECT_NEAR(w.joint->jointSpeed(), -45.0f, 2.0f);
}

TEST(WheelJoint2DMotor, SwitchingTheSimulationOffFreezesTheWheelWhereItStands) {
    SpinWheel w;
    w.joint->SetMotor({180.0f, 10000.0f});
    w.joint->SetUseMotor(true);
    Steps(w.e, 30);
    w.body->SetSimulated(false);
    const float angle = w.body->rotation();
    const glm::quat pose = w.wheel->transform().rotation();
    Steps(w.e, 50);
    EXPECT_FALSE(w.body->simulated());
    EXPECT_FLOAT_EQ(w.body->rotation(), angle);
    EXPECT_GT(std::abs(glm::dot(w.wheel->transform().rotation(), pose)), 1.0f - 1e-6f);
    EXPECT_NEAR(w.wheel->transform().position().y, 3.0f, 1e-3f);
}

struct Ear : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

TEST(WheelJoint2DMotor, ASectorOnTheTurningWheelSweepsOverAWaitingBody) {
    SpinWheel w;
    w.e.System<PhysicsWorld>().SetGravity({0, 0, 0});
    // A 3D trigger sector on the wheel, pointing along +x from the hub.
    GameObject& sector = w.e.scene().CreateObject("sector", &w.wheel->transform());
    sector.transform().SetLocalPosition({1.5f, 0, 0});
    sector.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 0.3f, 1)).SetIsTrigger(true);
    // A body waiting straight above the hub.
    GameObject& man = w.e.scene().CreateObject("man");
    man.transform().SetLocalPosition({2, 4.5f, 7});
    man.AddComponent<SphereCollider>(glm::vec3(0.0f), 0.2f);
    man.AddComponent<Rigidbody>();
    auto& ear = man.AddComponent<Ear>();
    w.joint->SetMotor({90.0f, 10000.0f});
    w.joint->SetUseMotor(true);
    Steps(w.e, 20);  // a quarter turn would take a second
    EXPECT_EQ(ear.enters, 0);
    Steps(w.e, 60);
    EXPECT_EQ(ear.enters, 1);
}

TEST(Bodies2D, FallUnderGravityAndLandOnStaticColliders) {
    Engine e;
    GameObject& floor = e.scene().CreateObject("floor");
    floor.transform().SetLocalPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider2D>().size = {20, 1};
    GameObject& box = e.scene().CreateObject("box");
    box.transform().SetLocalPosition({0, 3, 0});
    box.AddComponent<BoxCollider2D>();
    auto& rb = box.AddComponent<Rigidbody2D>();
    rb.SetMass(2.0f);
    Steps(e, 10);
    EXPECT_LT(box.transform().position().y, 3.0f);
    EXPECT_TRUE(box.transform().previousStep.valid);
    Steps(e, 100);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    // An impulse changes velocity by J / m.
    e.System<Physics2DWorld>().SetGravity({0, 0});
    rb.AddForce({4, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    // A bad polygon is logged and left out.
    GameObject& bad = e.scene().CreateObject("bad");
    bad.AddComponent<PolygonCollider2D>().points = {{0, 0}, {1, 1}};
    Steps(e, 2);
}

TEST(WheelJoint2DMotor, DestroyingTheWheelLeavesTheJointLoose) {
    SpinWheel w;
    w.joint->SetUseMotor(true);
    Steps(w.e, 2);
    ASSERT_TRUE(w.joint->isConnected());
    w.e.scene().Destroy(*w.wheel);
    Steps(w.e, 3);
    EXPECT_FALSE(w.joint->isConnected());
}

} // namespace
} // namespace gf
