#pragma once
// The part every thrown man shares: the eleven jointed bodies, the launch, the golf wall bounce.
// ManController (the player's man) and the opponents' man build on it.
#include "flight/iman.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <array>
#include <glm/vec3.hpp>

namespace gf {

class MeshRenderer;
class Rigidbody;

class RagdollMan : public Component, public IMan {
public:
    static constexpr int kBodyCount = 11;

    Ref<MeshRenderer> _renderer;  // the man's visible mesh
    Ref<Rigidbody> rb_Pelvis;     // the reference body for steering, walls, water and the stuck test
    Ref<Rigidbody> rb_L_Thigh, rb_L_Calf;
    Ref<Rigidbody> rb_R_Thigh, rb_R_Calf;
    Ref<Rigidbody> rb_Spine;
    Ref<Rigidbody> rb_L_UpperArm, rb_L_Forearm;
    Ref<Rigidbody> rb_R_UpperArm, rb_R_Forearm;
    Ref<Rigidbody> rb_Head;
    bool golfWallReflect = false;

    // The bodies in their fixed order: pelvis, left thigh, left calf, right thigh, right calf, spine,
    // left upper arm, left forearm, right upper arm, right forearm, head. Missing ones are nullptr.
    std::array<Rigidbody*, kBodyCount> Bodies() const;
    // Fills the rb_ fields in the fixed order.
    void SetBodies(const std::array<Rigidbody*, kBodyCount>& bodies);

    // Activates the man, places his root at startPoint and gives every body the launch impulse.
    void Throw(const glm::vec3& end, const glm::vec3& startPoint, float angle);
    // The velocity of the man's centre of mass just after Throw with these arguments: every body
    // takes the same impulse, so the whole man moves by all of them over his whole mass.
    glm::vec3 LaunchVelocity(const glm::vec3& end, const glm::vec3& startPoint, float angle) const;
    // Bounce off a wall: all bodies take the head's velocity mirrored at the wall.
    void ReflectFromWall(const glm::vec3& normal);

    void Update() override;

protected:
    // A sound at the man's place on screen. Repeats within `gap` seconds of the last one on the same
    // clock are dropped: every limb of a splash or a bounce reports on its own.
    void PlayManSound(const char* name, double& lastPlayed, float gap = 0.25f);
    // Opponents' men are quieter than the player's.
    virtual float SoundGain() const { return 1.0f; }
    void PlayWaterSound(bool skips) { PlayManSound(skips ? "skip" : "splash", lastWaterSound_); }

    void RaycastWall();
    // Every body gets the same linear velocity; spins stay.
    void ChangeVelocity(const glm::vec3& newVelocity);

private:
    double lastWallSound_ = -1.0;
    double lastWaterSound_ = -1.0;
};

} // namespace gf
