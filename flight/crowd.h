#pragma once
// The fans in a sports ground's stands: they sway a little while they wait and jump up and down
// when a goal is scored (higher and longer on a perfect run).
#include "platform/core/component.h"

#include <vector>

namespace gf {

class Transform;

class Crowd : public Component {
public:
    // Template settings: the fans, each a figure whose rest height is its local position now.
    std::vector<Transform*> fans;
    float swayHeight = 0.04f;
    float jumpHeight = 0.45f;

    // A goal: every fan jumps, each at his own pace.
    void Cheer(bool perfect);
    bool cheering() const { return cheerLeft_ > 0.0f; }

    void Start() override;
    void Update() override;

private:
    std::vector<float> rest_;
    float time_ = 0.0f, cheerLeft_ = 0.0f, cheerHeight_ = 0.0f;
};

} // namespace gf
