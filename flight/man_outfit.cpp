#include "flight/man_outfit.h"

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

#include <glm/geometric.hpp>

namespace gf {

void ManOutfit::Wear(const Color& paint) {
    paint_ = paint;
    for (const Ref<MeshRenderer>& part : shirt)
        if (MeshRenderer* m = part.get()) m->material.color = Color(paint.r, paint.g, paint.b, m->material.color.a);
    if (ParticleSystem* t = trail.get()) {
        // A lighter shade of the paint, so that the trail reads against the road and the sky.
        const Color light = glm::mix(paint, Colors::White, 0.45f);
        t->main.startColor = Color(light.r, light.g, light.b, 0.75f);
        t->main.startColor2 = t->main.startColor;
    }
}

void ManOutfit::OnEnable() {
    // The man wakes at his launch.
    flown_ = 0.0f;
    trailOn_ = false;
}

void ManOutfit::Update() {
    ParticleSystem* t = trail.get();
    const Rigidbody* body = pelvis.get();
    if (!t || !body) return;
    flown_ += engine().time().deltaTime();
    const bool on = flown_ < trailSeconds && glm::length(body->velocity()) > trailSpeed;
    if (on == trailOn_) return;
    trailOn_ = on;
    if (on) t->Play();
    else t->Stop();
}

} // namespace gf
