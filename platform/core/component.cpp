/*
 * Gives components their access to the engine through the owning object and its scene, and passes
 * timers and routines on to the engine's scheduler with the component as their owner. Starting
 * either needs an object that is active in the hierarchy, while cancelling does not check.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace gf {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->scene().engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The flag is already changed when the object looks at it. Before an owner is set, only the
    // flag changes.
    if (owner_) owner_->RefreshActivation();
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
    if (!owner_->activeInHierarchy()) return;  // an inactive object runs no timer
    // The -1.0 fills the place where InvokeRepeating passes its rate.
    engine().scheduler().AddTimer(*this, name, delay, -1.0, std::move(fn));
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn) {
    if (!owner_->activeInHierarchy()) return;
    engine().scheduler().AddTimer(*this, name, delay, rate, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { engine().scheduler().CancelTimers(this, &name); }
void Component::CancelInvoke() { engine().scheduler().CancelTimers(this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return engine().scheduler().HasTimer(this, name); }

RoutineId Component::StartRoutine(Routine routine) {
    // An inactive object starts no routine: it would only be stopped again on activation.
    if (!owner_->activeInHierarchy() || destroyed()) return {};
    return {engine().scheduler().Start(*this, std::move(routine))};
}

// Id 0 is what StartRoutine returns when it refuses, so that result can be passed here without
// effect.
void Component::StopRoutine(RoutineId id) { if (id.value) engine().scheduler().Stop(id.value); }
void Component::StopAllRoutines() {
    engine().scheduler().StopRoutinesOf(this);  // timers are kept
}

} // namespace gf
