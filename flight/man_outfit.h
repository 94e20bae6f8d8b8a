#pragma once
// How a thrown man looks in the race: his shirt in his car's paint, so that the three men in the air
// can be told apart, and a short trail behind him while he flies fast.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/color.h"

#include <vector>

namespace gf {

class MeshRenderer;
class ParticleSystem;
class Rigidbody;

class ManOutfit : public Component {
public:
    // Template settings.
    std::vector<Ref<MeshRenderer>> shirt;  // the parts dyed to the car's paint
    Ref<ParticleSystem> trail;             // rides on the pelvis, emits by distance
    Ref<Rigidbody> pelvis;
    float trailSpeed = 7.0f;     // the trail shows while the man is faster than this (units per second)
    float trailSeconds = 2.5f;   // and only this long after the launch

    // Dyes the shirt and tints the trail after the car's paint.
    void Wear(const Color& paint);
    Color paint() const { return paint_; }
    bool trailOn() const { return trailOn_; }

    void OnEnable() override;
    void Update() override;

private:
    Color paint_ = Colors::White;
    float flown_ = 0.0f;
    bool trailOn_ = false;
};

} // namespace gf
