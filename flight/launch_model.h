#pragma once
// The thrown man's flight reduced to his centre of mass: the game's launch impulse on every body,
// gravity and the bodies' linear drag, stepped as the physics steps. It corrects a level's launch
// angle, solved for one catapult point, for a throw from another one (a taller car, another lane):
// the rag-doll's own deviation from the point's flight stays in the level's angle.
#include <glm/vec3.hpp>

namespace gf {

struct LaunchModel {
    float gain = 11.0f / 10.6f;  // velocity per unit of each body's impulse: bodies over the man's mass
    float drag = 0.05f;          // the bodies' linear drag
    float gravity = 9.81f;
};

// How far above `to` the centre of mass passes where it crosses to's distance along the throw's
// horizontal direction; a large negative number when it never gets there.
float ModelHeightAt(const LaunchModel& model, const glm::vec3& from, const glm::vec3& to, float angleDegrees);

// The angle (degrees, 0.5 to 85) at which the centre of mass crosses at to's height.
float ModelAngle(const LaunchModel& model, const glm::vec3& from, const glm::vec3& to);

// `angle` serves throws from `reference` to `to`; the angle that serves a throw from `from` instead.
float CorrectedAngle(const LaunchModel& model, float angle, const glm::vec3& reference, const glm::vec3& from,
                     const glm::vec3& to);

} // namespace gf
