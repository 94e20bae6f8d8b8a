#pragma once
// Picks the live virtual camera (enabled, highest priority, the most recently enabled on a tie),
// blends to it when it changes, and writes the result into MainCamera::state each frame.
#include "platform/camera/main_camera.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"

#include <cstdint>
#include <vector>

namespace gf {

class VirtualCamera;

// 0..1 eased in and out.
float SmoothStep01(float x);
CameraState BlendStates(const CameraState& from, const CameraState& to, float weight);

class CameraBrain : public EngineSystem {
public:
    explicit CameraBrain(Engine& engine) : engine_(engine) {}
    int order() const override { return 800; }
    void AfterLateUpdate() override;

    float defaultBlend = 1.0f;  // seconds; 0 cuts
    // The next change of live camera cuts instead of blending (a fresh start somewhere else).
    void CutNext() { cutNext_ = true; }

    VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
    bool IsBlending() const { return blending_; }
    float blendProgress() const;  // 0..1 linear, 1 when not blending

    // Called by cameras as they are enabled and disabled; returns the camera's enable serial.
    uint64_t Add(VirtualCamera& cam);
    void Remove(VirtualCamera& cam);
private:
    void Tick(float dt);
    VirtualCamera* PickLive() const;

    Engine& engine_;
    std::vector<Ref<VirtualCamera>> cameras_;
    uint64_t serial_ = 0;
    Ref<VirtualCamera> live_;
    bool hasOutput_ = false;
    bool blending_ = false;
    bool cutNext_ = false;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    CameraState blendFrom_;
};

} // namespace gf
