/*
 * Animates the fans by rewriting their local height each frame from a stored rest height plus sway
 * and jump. Start has to run after fans is filled, since Update skips indexes that rest_ lacks.
 */
#include "flight/crowd.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

#include <cmath>

namespace gf {

void Crowd::Start() {
    rest_.clear();
    // A null fan still gets an entry, which keeps both lists aligned by index.
    for (Transform* f : fans) rest_.push_back(f ? f->localPosition().y : 0.0f);
}

void Crowd::Cheer(bool perfect) {
    // A new cheer replaces the running one, even a longer one.
    cheerLeft_ = perfect ? 3.0f : 2.0f;
    cheerHeight_ = perfect ? jumpHeight * 1.4f : jumpHeight;
}

void Crowd::Update() {
    const float dt = engine().time().deltaTime();
    time_ += dt;
    cheerLeft_ = cheerLeft_ > dt ? cheerLeft_ - dt : 0.0f;
    // Jumps shrink over the last half second: with 0.25 s left they reach half height.
    const float fade = cheerLeft_ > 0.5f ? 1.0f : cheerLeft_ / 0.5f;
    for (size_t i = 0; i < fans.size() && i < rest_.size(); ++i) {
        Transform* f = fans[i];
        if (!f) continue;
        // Each fan has his own phase and pace, so the stand never moves as one block.
        const float k = static_cast<float>(i);
        const float phase = k * 1.618f;
        const float sway = swayHeight * std::sin(time_ * (2.0f + std::fmod(k, 3.0f) * 0.4f) + phase);
        const float jump = cheerHeight_ * fade * std::abs(std::sin(time_ * (7.0f + std::fmod(k, 5.0f)) + phase));
        glm::vec3 p = f->localPosition();
        p.y = rest_[i] + sway + jump;
        f->SetLocalPosition(p);
    }
}

} // namespace gf
