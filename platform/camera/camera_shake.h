#pragma once
// A short shudder of the live view: after the camera brain has placed the camera, it is nudged about
// its place, less and less until the shake has run out. Game time: a paused game does not shake.
#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"

namespace gf {

class CameraShake : public EngineSystem {
public:
    explicit CameraShake(Engine& engine) : engine_(engine) {}
    int order() const override { return 810; }  // right after the camera brain
    void AfterLateUpdate() override;

    // Shakes by up to `amplitude` world units for `seconds`; a stronger shake replaces a weaker one.
    void Shake(float amplitude, float seconds);
    bool shaking() const { return left_ > 0.0f; }
    // The offset given to the camera in the last frame.
    glm::vec3 lastOffset() const { return lastOffset_; }

private:
    Engine& engine_;
    float amplitude_ = 0.0f, length_ = 0.0f, left_ = 0.0f, phase_ = 0.0f;
    glm::vec3 lastOffset_{0.0f};
};

} // namespace gf
