#pragma once
// What the renderer draws from: the pose and lens of the live view, written by the camera brain.
#include "platform/core/engine.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gf {

struct CameraState {
    glm::vec3 position{0.0f, 5.0f, -10.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along its local +z, y up
    float fieldOfView = 60.0f;                   // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 600.0f;
};

class MainCamera : public EngineSystem {
public:
    explicit MainCamera(Engine&) {}
    int order() const override { return 900; }
    CameraState state;
};

} // namespace gf
