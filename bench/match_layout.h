#pragma once
// The physics scene of a match, as plain numbers: three cars on raycast wheels, three eleven-body
// rag-dolls, and a level of static boxes. The engine's scene (match_scene.h) and the bare-Bullet
// baseline (bare/bullet_match.h) are both built from these tables, so they simulate the same thing.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf::bench {

constexpr int kCars = 3, kMen = 3, kManBodies = 11, kWheels = 4;
constexpr int kMatchStatics = 200;       // what one level holds
constexpr int kRelaunchEvery = 150;      // steps between throws, so the step stays busy
constexpr int kPoseCheckSteps = 300;     // both scenes must agree after this many steps

struct Box {
    glm::vec3 position;
    glm::vec3 size;
};

// Static piece i: lane tiles, kerbs and blocks make up the level's 200; any more stand as scenery
// in rows beside the track, well clear of everything that moves.
inline Box StaticPiece(int i) {
    if (i < 120) {
        const int lane = i % 3, row = i / 3;
        return {{lane * 6.0f, -0.5f, row * 5.0f}, {6, 1, 5}};
    }
    if (i < 180) {
        const int k = i - 120;
        return {{(k % 2) ? 15.5f : -3.5f, 0.5f, (k / 2) * 6.7f}, {1, 1, 6.5f}};
    }
    if (i < 200) {
        const int k = i - 180;
        return {{(k % 4) * 4.0f, 1.0f, 150.0f + (k / 4) * 8.0f}, {1, 2, 1}};
    }
    const int k = i - 200;
    const float side = (k % 2) ? 1.0f : -1.0f;
    const int row = (k / 2) % 100, column = (k / 2) / 100;
    return {{6.0f + side * (40.0f + column * 3.0f), 1.0f, row * 3.0f}, {1.5f, 2, 1.5f}};
}

// Cars: a box body with four wheels, the front two driven.
constexpr float kCarMass = 1200.0f;
constexpr glm::vec3 kCarBoxCenter{0, 0.3f, 0}, kCarBoxSize{1.8f, 0.6f, 4.0f};
constexpr glm::vec3 kWheelMounts[kWheels] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
constexpr float kWheelRadius = 0.35f;
inline float WheelTorque(int wheel) { return wheel < 2 ? 800.0f : 0.0f; }
inline glm::vec3 CarStart(int car) { return {car * 6.0f, 0.6f, 2.0f}; }

// Men: eleven boxes under one root, each joined to its parent body.
inline glm::vec3 ManStart(int man) { return {man * 6.0f, 4.0f, 60.0f}; }
constexpr glm::vec3 kManPartPos[kManBodies] = {{0, 0, 0},        {-0.1f, -0.3f, 0}, {-0.1f, -0.75f, 0}, {0.1f, -0.3f, 0},
                                               {0.1f, -0.75f, 0}, {0, 0.35f, 0},     {-0.35f, 0.45f, 0}, {-0.65f, 0.45f, 0},
                                               {0.35f, 0.45f, 0}, {0.65f, 0.45f, 0}, {0, 0.75f, 0}};
constexpr glm::vec3 kManPartSize[kManBodies] = {{0.35f, 0.2f, 0.2f}, {0.12f, 0.4f, 0.12f}, {0.1f, 0.4f, 0.1f},
                                                {0.12f, 0.4f, 0.12f}, {0.1f, 0.4f, 0.1f},  {0.35f, 0.45f, 0.2f},
                                                {0.3f, 0.1f, 0.1f},   {0.3f, 0.08f, 0.08f}, {0.3f, 0.1f, 0.1f},
                                                {0.3f, 0.08f, 0.08f}, {0.2f, 0.25f, 0.2f}};
constexpr int kManPartParent[kManBodies] = {-1, 0, 1, 0, 3, 0, 5, 6, 5, 8, 5};
constexpr glm::vec3 kManJointAnchor[kManBodies] = {{},           {0, 0.2f, 0}, {0, 0.2f, 0}, {0, 0.2f, 0},
                                                   {0, 0.2f, 0}, {0, -0.22f, 0}, {0.15f, 0, 0}, {0.15f, 0, 0},
                                                   {-0.15f, 0, 0}, {-0.15f, 0, 0}, {0, -0.12f, 0}};
constexpr bool kManJointHinge[kManBodies] = {false, false, true, false, true, false, false, true, false, true, false};
inline float ManPartMass(int part) {
    const glm::vec3 s = kManPartSize[part];
    return s.x * s.y * s.z * 300.0f;
}
constexpr glm::vec3 kThrow{0.5f, 8.0f, 6.0f};  // velocity change given to every part at a relaunch

struct BodyPose {
    glm::vec3 position;
    glm::quat rotation;
};

}  // namespace gf::bench
