// The cost of one physics step in a match: three cars on raycast wheels, three eleven-body
// rag-dolls in flight, and a level of 200 static colliders.
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace gf;

struct Match {
    Engine engine;
    std::vector<Rigidbody*> cars;
    std::vector<std::vector<Rigidbody*>> men;
    std::vector<glm::vec3> carStarts, manStarts;

    Match() {
        Scene& s = engine.scene();
        // The level: 200 static pieces: lane tiles, kerbs, and scattered blocks.
        for (int i = 0; i < 200; ++i) {
            GameObject& o = s.CreateObject("piece" + std::to_string(i));
            if (i < 120) {
                const int lane = i % 3, row = i / 3;
                o.transform().localPosition = {lane * 6.0f, -0.5f, row * 5.0f};
                o.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(6, 1, 5));
            } else if (i < 180) {
                const int k = i - 120;
                o.transform().localPosition = {(k % 2) ? 15.5f : -3.5f, 0.5f, (k / 2) * 6.7f};
                o.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 1, 6.5f));
            } else {
                const int k = i - 180;
                o.transform().localPosition = {(k % 4) * 4.0f, 1.0f, 150.0f + (k / 4) * 8.0f};
                o.AddComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 2, 1));
            }
        }
        for (int c = 0; c < 3; ++c) {
            GameObject& root = s.CreateObject("car");
            root.transform().localPosition = {c * 6.0f, 0.6f, 2.0f};
            root.AddComponent<BoxCollider>(glm::vec3(0, 0.3f, 0), glm::vec3(1.8f, 0.6f, 4.0f));
            auto& rb = root.AddComponent<Rigidbody>();
            rb.SetMass(1200.0f);
            const glm::vec3 mounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
            for (int w = 0; w < 4; ++w) {
                GameObject& wo = s.CreateObject("wheel", &root.transform());
                wo.transform().localPosition = mounts[w];
                auto& wc = wo.AddComponent<WheelCollider>();
                wc.radius = 0.35f;
                wc.motorTorque = w < 2 ? 800.0f : 0.0f;
            }
            cars.push_back(&rb);
            carStarts.push_back(root.transform().localPosition);
        }
        for (int m = 0; m < 3; ++m) {
            GameObject& root = s.CreateObject("man");
            root.transform().localPosition = {m * 6.0f, 4.0f, 60.0f};
            std::vector<Rigidbody*> bodies;
            const glm::vec3 pos[11] = {{0, 0, 0},        {-0.1f, -0.3f, 0}, {-0.1f, -0.75f, 0}, {0.1f, -0.3f, 0},
                                       {0.1f, -0.75f, 0}, {0, 0.35f, 0},     {-0.35f, 0.45f, 0}, {-0.65f, 0.45f, 0},
                                       {0.35f, 0.45f, 0}, {0.65f, 0.45f, 0}, {0, 0.75f, 0}};
            const glm::vec3 size[11] = {{0.35f, 0.2f, 0.2f}, {0.12f, 0.4f, 0.12f}, {0.1f, 0.4f, 0.1f},
                                        {0.12f, 0.4f, 0.12f}, {0.1f, 0.4f, 0.1f},  {0.35f, 0.45f, 0.2f},
                                        {0.3f, 0.1f, 0.1f},   {0.3f, 0.08f, 0.08f}, {0.3f, 0.1f, 0.1f},
                                        {0.3f, 0.08f, 0.08f}, {0.2f, 0.25f, 0.2f}};
            const int parent[11] = {-1, 0, 1, 0, 3, 0, 5, 6, 5, 8, 5};
            const glm::vec3 anchor[11] = {{}, {0, 0.2f, 0}, {0, 0.2f, 0}, {0, 0.2f, 0}, {0, 0.2f, 0}, {0, -0.22f, 0},
                                          {0.15f, 0, 0}, {0.15f, 0, 0}, {-0.15f, 0, 0}, {-0.15f, 0, 0}, {0, -0.12f, 0}};
            const bool hinge[11] = {false, false, true, false, true, false, false, true, false, true, false};
            for (int b = 0; b < 11; ++b) {
                GameObject& o = s.CreateObject("part", &root.transform());
                o.transform().localPosition = pos[b];
                o.AddComponent<BoxCollider>(glm::vec3(0.0f), size[b]);
                auto& rb = o.AddComponent<Rigidbody>();
                rb.SetMass(size[b].x * size[b].y * size[b].z * 300.0f);
                bodies.push_back(&rb);
                if (parent[b] < 0) continue;
                Joint* j = hinge[b] ? static_cast<Joint*>(&o.AddComponent<HingeJoint>())
                                    : static_cast<Joint*>(&o.AddComponent<CharacterJoint>());
                j->connectedBody = bodies[static_cast<size_t>(parent[b])];
                j->anchor = anchor[b];
            }
            men.push_back(bodies);
            manStarts.push_back(root.transform().localPosition);
        }
        engine.Frame(0.02);
    }

    // Throws the men again and brings the cars back, so the step stays busy.
    void Relaunch() {
        for (size_t c = 0; c < cars.size(); ++c) {
            cars[c]->transform().SetPositionAndRotation(carStarts[c], glm::quat(1, 0, 0, 0));
            cars[c]->SetVelocity({0, 0, 0});
            cars[c]->SetAngularVelocity({0, 0, 0});
        }
        for (auto& man : men)
            for (auto* b : man) b->AddForce({0.5f, 8.0f, 6.0f}, ForceMode::VelocityChange);
    }
};

void BM_PhysicsStepMatch(benchmark::State& state) {
    Match m;
    PhysicsWorld& world = m.engine.System<PhysicsWorld>();
    int step = 0;
    for (auto _ : state) {
        if (step++ % 150 == 0) m.Relaunch();
        world.PhysicsStep(Time::kFixedDeltaTime);
        world.AfterPhysicsStep();
    }
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
}
BENCHMARK(BM_PhysicsStepMatch)->Unit(benchmark::kMicrosecond);

} // namespace
