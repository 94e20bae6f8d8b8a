#pragma once
// Finds a level's launch angle by throwing the real rag-doll men in a private, empty physics world.
//
// A throw is unsteered and starts exactly as in the game: the man template is instantiated, then
// launched through its own entry (the player's man turns his root by the angle first, an opponent's
// man does not) from the catapult point towards the marker. His pelvis is followed step by step;
// the throw reaches the marker when the pelvis passes within `tolerance` of it.
//
// The private world holds nothing but the man: no ground, car or level geometry, and no game
// manager or camera rig hears of the throw (the man's controller is switched off after the launch,
// which stops his stuck test and backstop). Each call makes its own engine, so the result depends
// only on the arguments.
//
//   const std::vector<Template> men = LoadPlayerManTemplates();          // content/man_templates.h
//   const AimResult aim = FindLaunchAngle(men, catapultPoint, markerPosition);
//   if (aim.reached) target.angle = aim.angle;
//
// One search throws every man some six to ten times: about 40-60 ms for three men.
#include "content/car_templates.h"
#include "platform/core/scene.h"

#include <glm/vec3.hpp>
#include <vector>

namespace gf {

struct AimSettings {
    float tolerance = 1.0f;     // a pelvis this close to the marker has reached it
    float minAngle = 0.0f;      // the search range, degrees above the horizontal
    float maxAngle = 89.0f;
    float maxFlightTime = 8.0f; // simulated seconds per throw at most
    // The search stops once the men pass the marker's distance this close to its height on average,
    // once the angle is known this closely, or after this many trial angles.
    float heightTolerance = 0.02f;
    float angleTolerance = 0.001f;
    int maxIterations = 40;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

// One simulated throw.
struct AimShot {
    float angle = 0.0f;
    // Closest approach of the pelvis's path to the marker.
    float miss = 0.0f;
    glm::vec3 closestPoint{0.0f};
    // Pelvis height above the marker where his path crosses the marker's distance along the
    // throw's horizontal direction; valid only when `crossed`.
    bool crossed = false;
    float heightAtMarker = 0.0f;
    float flightTime = 0.0f;    // simulated seconds until the throw was judged
};

struct AimResult {
    bool reached = false;  // every man passes within the tolerance at `angle`
    float angle = 0.0f;    // degrees; the level's `angle`
    float miss = 0.0f;     // the worst closest approach over the men at `angle`
};

// One unsteered throw of `man` from `catapultPoint` at `marker` with the given launch angle.
AimShot SimulateThrow(const Template& man, const glm::vec3& catapultPoint, const glm::vec3& marker, float angle,
                      const AimSettings& settings = {});

// The launch angle at which unsteered throws of these men reach the marker: the angle at which
// their pelvises, on average, cross the marker's distance at its height. `reached` is false (and a
// log line says why) when no angle in the range brings every man within the tolerance; `angle` is
// then the best found. With no men it returns an unreached result at minAngle.
AimResult FindLaunchAngle(const std::vector<Template>& men, const glm::vec3& catapultPoint, const glm::vec3& marker,
                          const AimSettings& settings = {});
AimResult FindLaunchAngle(const Template& man, const glm::vec3& catapultPoint, const glm::vec3& marker,
                          const AimSettings& settings = {});

// Where a car's catapult point stands, relative to the centre of the barrier's stop trigger (of
// depth `stopDepth`) in its lane, at the moment the car is caught by the trigger: the car rests on
// its wheels (settled in a private world), its collider's front has just passed the trigger's near
// face by `overshoot` (a fast car moves some 0.7 units in one physics step).
glm::vec3 CatapultAtBarrier(const CarLibrary& cars, int number, float stopDepth, float overshoot = 0.35f);

// The distinct catapult points of all the player's cars at the barrier, each once (points closer
// than 2 cm count as one), lowest first.
std::vector<glm::vec3> DistinctCatapultPoints(const CarLibrary& cars, float stopDepth, float overshoot = 0.35f);

} // namespace gf
