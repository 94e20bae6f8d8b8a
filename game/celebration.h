#pragma once
// A goal's celebration: a burst of confetti where the man scored and the crowds in the stands on their
// feet; a perfect run gets more of both and a shower of sparkles.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <glm/vec3.hpp>

namespace gf {

class ParticleSystem;

class Celebration : public Component {
public:
    // Scene settings: world-space effects, moved to the goal when it is scored.
    Ref<ParticleSystem> confetti;
    Ref<ParticleSystem> sparkles;
    int confettiCount = 120;

    void Play(const glm::vec3& at, bool perfect);
    int played() const { return played_; }

private:
    Routine SecondBurst();
    int played_ = 0;
};

} // namespace gf
