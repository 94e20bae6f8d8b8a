#include "opponents/enemy_target.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <algorithm>

namespace gf {

Ref<EnemyTarget> EnemyTarget::Instance;

namespace {
// The old level is destroyed at the end of the frame in which the next one is placed, so a
// marker whose object or any ancestor is on its way out no longer counts.
bool IsLive(const EnemyTarget* marker) {
    if (!marker || marker->destroyed()) return false;
    for (const Transform* t = &marker->transform(); t; t = t->parent())
        if (t->gameObject().destroyed()) return false;
    return true;
}

float Draw(Random& random, float centre, float size) {
    const float lo = centre - size * 0.5f;
    const float hi = centre + size * 0.5f;
    // Rounding in the generator's lerp must not step past either end.
    return std::clamp(random.Range(lo, hi), std::min(lo, hi), std::max(lo, hi));
}
} // namespace

void EnemyTarget::Awake() {
    if (IsLive(Instance.get()) && Instance.get() != this) {
        gameObject().scene().Destroy(gameObject());
        return;
    }
    Instance = this;
    LaunchTarget::Instance = this;
}

glm::vec3 EnemyTarget::ReturnPerfectPoint() const { return transform().position(); }

glm::vec3 EnemyTarget::ReturnRandomPoint() {
    const glm::vec3 p = transform().position();
    Random& random = engine().random();
    const float x = Draw(random, p.x, maxRandom.x);
    const float y = Draw(random, p.y, maxRandom.y);
    const float z = Draw(random, p.z, maxRandom.z);
    return {x, y, z};
}

float EnemyTarget::ReturnRandomAngle() {
    const float lo = angle - ANGLEBELOW;
    const float hi = angle + ANGLEABOVE;
    return std::clamp(engine().random().Range(lo, hi), lo, hi);
}

} // namespace gf
