#pragma once
// The launch arc drawn as a row of particles, redrawn after every frame from its own settings. The
// particle buffer is sized once, when the component is created, so the number of segments is fixed
// from then on.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/particle_system.h"

#include <glm/vec3.hpp>
#include <vector>

namespace gf {

class LaunchArcRenderParticles : public Component {
public:
    // Scene settings.
    Ref<ParticleSystem> theParticleSystem;
    glm::vec3 offsetVector{0.0f};
    int resolution = 40;
    float velocity = 0.0f;
    float angle = 0.0f;  // degrees

    static constexpr float kPointSize = 0.75f;

    float G() const { return g; }
    const std::vector<Particle>& Points() const { return points; }

    void RenderArc();

    void Awake() override;
    void LateUpdate() override { RenderArc(); }

private:
    std::vector<Particle> points;
    int bufferResolution = 0;  // the resolution the buffer was sized for
    float g = 9.81f;
    float radianAngle = 0.0f;
    bool warned = false;
};

} // namespace gf
