#pragma once
// The numbers of a thrown man's flight, shared by the player's and the opponents' men.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace gf {

constexpr int kGolfWallLayer = 13;
constexpr uint32_t kGolfWallMask = 1u << kGolfWallLayer;  // 8192
constexpr float kWallRayLength = 2.0f;
constexpr float kWallBounceKeep = 0.95f;

// The impulse each of the eleven bodies gets at the launch. The horizontal part is the horizontal of
// the unit direction and the vertical part comes from the angle alone; zero when the points coincide.
glm::vec3 LaunchImpulse(const glm::vec3& end, const glm::vec3& startPoint, float angleDegrees);

// The head's velocity mirrored at a wall of the given unit normal, slowed a little.
glm::vec3 WallBounceVelocity(const glm::vec3& headVelocity, const glm::vec3& normal);

// Whether a man hitting water at velocity v skips off it, and with which velocity.
struct WaterSkip {
    bool skips = false;
    glm::vec3 velocity{0.0f};  // the velocity after the skip, meaningful when skips
};
WaterSkip SkipOffWater(const glm::vec3& v);

// A drag frame pushes only when the pointer moved more than one pixel.
bool DragMoves(const glm::vec2& deltaPixels);
// The pelvis's velocity change for one drag frame: `force` along the drag (x right, y up, never z),
// whatever its length; zero when the frame does not move.
glm::vec3 DragPush(const glm::vec2& deltaPixelsUp, float force);

// The stuck test: after a first delay, the pelvis's forward speed is sampled at a fixed rate; the
// man has come to rest once enough samples (not necessarily in a row) were slow.
constexpr float kStuckFirstDelay = 3.0f;
constexpr float kStuckRate = 0.33f;
constexpr float kStuckSpeed = 0.03f;
constexpr int kStuckSamples = 3;
// Counts one sample of the forward (z) speed; true on the sample that brings the count to
// kStuckSamples, and only on that one.
bool CountStuckSample(int& counter, float forwardSpeed);

// The player's man ends the match as lost this long after his launch, come to rest or not.
constexpr float kBackstopDelay = 30.0f;

} // namespace gf
