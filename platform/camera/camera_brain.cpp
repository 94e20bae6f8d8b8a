#include "platform/camera/camera_brain.h"

#include "platform/camera/virtual_camera.h"

#include <algorithm>

namespace gf {

float SmoothStep01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

CameraState BlendStates(const CameraState& from, const CameraState& to, float weight) {
    CameraState s = to;
    s.position = glm::mix(from.position, to.position, weight);
    s.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, weight));
    s.fieldOfView = glm::mix(from.fieldOfView, to.fieldOfView, weight);
    s.nearClip = glm::mix(from.nearClip, to.nearClip, weight);
    s.farClip = glm::mix(from.farClip, to.farClip, weight);
    return s;
}

uint64_t CameraBrain::Add(VirtualCamera& cam) {
    Remove(cam);
    cameras_.emplace_back(&cam);
    return ++serial_;
}

void CameraBrain::Remove(VirtualCamera& cam) {
    std::erase_if(cameras_, [&](const Ref<VirtualCamera>& r) { return !r || r.get() == &cam; });
}

float CameraBrain::blendProgress() const {
    if (!blending_ || blendDuration_ <= 0.0f) return 1.0f;
    return std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
}

VirtualCamera* CameraBrain::PickLive() const {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enableSerial() > best->enableSerial()))
            best = c;
    }
    return best;
}

// Camera motion runs on unscaled time, so blends and settling go on while the game is paused (time scale 0).
void CameraBrain::AfterLateUpdate() { Tick(engine_.time().unscaledDeltaTime()); }

void CameraBrain::Tick(float dt) {
    // By index, not by iterator: a camera update may not add or remove cameras, but stay valid if one does.
    for (size_t i = 0; i < cameras_.size(); ++i)
        if (VirtualCamera* c = cameras_[i].get(); c && c->isActiveAndEnabled()) c->UpdateCameraState(dt);

    CameraState& out = engine_.System<MainCamera>().state;
    VirtualCamera* next = PickLive();
    if (blending_) blendElapsed_ += dt;
    if (next != live_.get()) {
        live_.Reset(next);
        // Blend from whatever was on screen, which may itself be mid-blend.
        blending_ = next && hasOutput_ && defaultBlend > 0.0f && !cutNext_;
        if (next) cutNext_ = false;
        blendFrom_ = out;
        blendElapsed_ = 0.0f;
        blendDuration_ = defaultBlend;
    }
    if (!next) return;  // nothing enabled: the last view stays
    if (blending_ && blendElapsed_ >= blendDuration_) blending_ = false;
    out = blending_ ? BlendStates(blendFrom_, next->State(), SmoothStep01(blendElapsed_ / blendDuration_))
                    : next->State();
    hasOutput_ = true;
}

} // namespace gf
