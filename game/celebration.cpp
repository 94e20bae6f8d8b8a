#include "game/celebration.h"

#include "flight/crowd.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"

namespace gf {

void Celebration::Play(const glm::vec3& at, bool perfect) {
    ++played_;
    transform().SetPosition(at);
    if (ParticleSystem* c = confetti.get()) c->Emit(perfect ? confettiCount * 2 : confettiCount);
    if (perfect) {
        if (ParticleSystem* s = sparkles.get()) s->Emit(60);
        StartRoutine(SecondBurst());
    }
    // A goal is rare: looking the crowds up then costs nothing in the frames between.
    engine().scene().ForEachObject([perfect](GameObject& obj) {
        if (!obj.activeInHierarchy()) return;
        if (auto* crowd = obj.GetComponent<Crowd>()) crowd->Cheer(perfect);
    });
}

Routine Celebration::SecondBurst() {
    co_await WaitSeconds(0.35f);
    if (ParticleSystem* c = confetti.get()) c->Emit(confettiCount);
}

} // namespace gf
