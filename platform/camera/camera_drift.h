#pragma once
// A slow drift of a camera about the place it was put: a held view that breathes a little. The
// object's pose when it wakes is the rest pose; the drift loops over `period` seconds of the
// decorative clock (real time, slowed to a halt on a screen left at rest).
#include "platform/core/component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace gf {

class CameraDrift : public Component {
public:
    glm::vec3 amplitude{0.0f};  // world units each way
    float yawDegrees = 0.0f;
    float period = 7.0f;

    void Awake() override;
    void LateUpdate() override;

private:
    glm::vec3 restPosition_{0.0f};
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace gf
