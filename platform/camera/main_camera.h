#pragma once
// What the renderer draws from: the pose and lens of the live view, written by the camera brain.
#include "platform/core/engine.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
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
    // The narrowest shape the views are framed for (width / height). A narrower window sees more
    // above and below instead of losing the sides; a wider one sees more at the sides.
    float referenceAspect = 9.0f / 16.0f;

    // The vertical field of view, in degrees, for a window of this shape.
    float VerticalFov(float aspect) const {
        const float fov = state.fieldOfView < 1.0f ? 1.0f : (state.fieldOfView > 170.0f ? 170.0f : state.fieldOfView);
        if (!(aspect > 0.0f) || aspect >= referenceAspect) return fov;
        const float half = glm::atan(glm::tan(glm::radians(fov) * 0.5f) * referenceAspect / aspect);
        return glm::min(glm::degrees(half * 2.0f), 170.0f);
    }
    // The projection of the live view into a window of this shape (left-handed, as the scene).
    glm::mat4 Projection(float aspect) const {
        return glm::perspectiveLH_NO(glm::radians(VerticalFov(aspect)), aspect, glm::max(state.nearClip, 0.001f),
                                     glm::max(state.farClip, state.nearClip + 0.01f));
    }
};

} // namespace gf
