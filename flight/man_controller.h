#pragma once
// The player's thrown man: launched from the car, steered by dragging, ends the match as lost when
// he comes to rest without winning.
#include "flight/ragdoll_man.h"
#include "platform/audio/audio_types.h"

#include <glm/vec3.hpp>

namespace gf {

class ParticleSystem;
class Transform;

class ManController : public RagdollMan {
public:
    Ref<ParticleSystem> waterEffect;  // the splash played where the man touches water
    float force = 1.5f;               // velocity change of one dragging frame, units per second
    glm::vec3 lastMousePosition{0.0f};  // pointer pixels at the previous frame of a drag
    int counterVelocityInvoke = 0;    // stuck samples seen so far

    bool IsCorrection() const { return isCorrection; }

    // Activates the man, turns his root by the angle and throws him from startPoint towards endPoint.
    void Start_(const glm::vec3& endPoint, Transform& startPoint, float angle);
    // One frame of air steering by dragging.
    void Correction();
    // Cancels the pending 30-second backstop.
    virtual void StopFixStackRigidbody();

    void WhoWin() override;
    int WhoHit() override { return kPlayerHitter; }
    void ManSkipping() override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;  // the wind follows his speed

private:
    void CheckNullVelocity();
    void FixStackRigidbody();
    // An upward kick along the root's up direction for every body.
    void Catapult(float force);

    bool isCorrection = false;
    VoiceId windVoice_;
};

} // namespace gf
