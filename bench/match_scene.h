/*
 * Builds the match through the engine's scene and components, then steps its physics world
 * directly so that it can be compared with another scene of the same shape. The constructor fills
 * the scene from the layout tables and gathers the moving bodies in one list, cars first. Relaunch
 * relies on that order to tell cars from men, and Poses reports in it. PoseDifference drives two
 * such scenes through identical throws and steps and compares their poses index by index, so both
 * must list their bodies in the same order.
 */
#pragma once
// The match scene of match_layout.h built with the engine's physics components.
#include "bench/match_layout.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <string>
#include <vector>

namespace gf::bench {

struct LayerMatch {
    Engine engine;
    // Initialised from engine, so engine must stay declared above it.
    PhysicsWorld& world = engine.System<PhysicsWorld>();
    std::vector<Rigidbody*> bodies;  // the cars, then the men's parts

    explicit LayerMatch(int statics = kMatchStatics) {
        Scene& s = engine.scene();
        for (int i = 0; i < statics; ++i) {
            const Box piece = StaticPiece(i);
            GameObject& o = s.CreateObject("piece" + std::to_string(i));
            o.transform().SetLocalPosition(piece.position);
            o.AddComponent<BoxCollider>(glm::vec3(0.0f), piece.size);
        }
        for (int c = 0; c < kCars; ++c) {
            GameObject& root = s.CreateObject("car");
            root.transform().SetLocalPosition(CarStart(c));
            root.AddComponent<BoxCollider>(kCarBoxCenter, kCarBoxSize);
            auto& rb = root.AddComponent<Rigidbody>();
            rb.SetMass(kCarMass);
            for (int w = 0; w < kWheels; ++w) {
                GameObject& wo = s.CreateObject("wheel", &root.transform());
                wo.transform().SetLocalPosition(kWheelMounts[w]);
                auto& wc = wo.AddComponent<WheelCollider>();
                wc.radius = kWheelRadius;
                wc.motorTorque = WheelTorque(w);
            }
            bodies.push_back(&rb);
        }
        for (int m = 0; m < kMen; ++m) {
            GameObject& root = s.CreateObject("man");
            root.transform().SetLocalPosition(ManStart(m));
            std::vector<Rigidbody*> parts;
            for (int b = 0; b < kManBodies; ++b) {
                GameObject& o = s.CreateObject("part", &root.transform());
                o.transform().SetLocalPosition(kManPartPos[b]);
                o.AddComponent<BoxCollider>(glm::vec3(0.0f), kManPartSize[b]);
                auto& rb = o.AddComponent<Rigidbody>();
                rb.SetMass(ManPartMass(b));
                parts.push_back(&rb);
                bodies.push_back(&rb);
                // The root part has parent -1 and gets no joint. Other parents come earlier in the
                // table, so parts already holds them: part 7 joins 6, 6 joins 5 and 5 joins 0.
                if (kManPartParent[b] < 0) continue;
                // The casts give both branches of the conditional one common type, Joint*.
                Joint* j = kManJointHinge[b] ? static_cast<Joint*>(&o.AddComponent<HingeJoint>())
                                             : static_cast<Joint*>(&o.AddComponent<CharacterJoint>());
                j->connectedBody = parts[static_cast<size_t>(kManPartParent[b])];
                j->anchor = kManJointAnchor[b];
            }
        }
        // One whole engine frame runs here, during construction; after it, Step bypasses Frame.
        engine.Frame(0.02);
    }

    // Calls the two halves of the physics step itself, so the rest of an engine frame is not part
    // of the measured cost.
    void Step() {
        world.PhysicsStep(Time::kFixedDeltaTime);
        world.AfterPhysicsStep();
    }

    void Relaunch() {
        for (int c = 0; c < kCars; ++c) {
            Rigidbody* car = bodies[static_cast<size_t>(c)];
            car->transform().SetPositionAndRotation(CarStart(c), glm::quat(1, 0, 0, 0));
            car->SetVelocity({0, 0, 0});
            car->SetAngularVelocity({0, 0, 0});
        }
        // The men are not moved back: the throw is added to whatever velocity they have.
        // VelocityChange ignores mass, so light and heavy parts gain the same speed.
        for (size_t i = kCars; i < bodies.size(); ++i) bodies[i]->AddForce(kThrow, ForceMode::VelocityChange);
    }

    std::vector<BodyPose> Poses() const {
        std::vector<BodyPose> out;
        for (auto* b : bodies) out.push_back({b->position(), b->rotation()});
        return out;
    }
};

// Steps both scenes through the same throws; the largest difference in position or rotation.
template <class A, class B>
float PoseDifference(A& a, B& b, int steps) {
    for (int i = 0; i < steps; ++i) {
        // With 300 steps the throws fall before steps 0 and 150.
        if (i % kRelaunchEvery == 0) {
            a.Relaunch();
            b.Relaunch();
        }
        a.Step();
        b.Step();
    }
    const auto pa = a.Poses(), pb = b.Poses();
    // Scenes with different body counts can't match, so the result starts at a value far above any
    // sensible tolerance.
    float worst = pa.size() == pb.size() ? 0.0f : 1e9f;
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        worst = std::max(worst, glm::length(pa[i].position - pb[i].position));
        // q and -q are the same rotation, hence the absolute value. Equal rotations give 0, and
        // two that are 2 degrees apart give 1 - cos(1°), about 0.00015.
        worst = std::max(worst, 1.0f - std::abs(glm::dot(pa[i].rotation, pb[i].rotation)));
    }
    return worst;
}

}  // namespace gf::bench
