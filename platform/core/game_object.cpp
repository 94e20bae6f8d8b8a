/*
 * Keeps component callbacks in step with the active state of their object. SetActive and Attach
 * change the state and then call RefreshActivation, which goes through the object's own components
 * and then down into its children, since a child is active only when its whole chain of parents
 * is.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

#include <algorithm>

namespace gf {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(scene), transform_(*this) {}

// The token is shared and can outlive the object, so a holder can still read that the object is
// gone.
GameObject::~GameObject() { token_->alive = false; }

void GameObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    transform_.Touch();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActivation();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // The owner must be set before RefreshActivation, which may run Awake and OnEnable at once.
    c->owner_ = this;
    components_.push_back(std::move(c));
    RefreshActivation();
}

void GameObject::RefreshActivation() {
    if (pendingDestroy_ && !token_->alive) return;
    Engine& engine = scene_.engine();
    const bool nowActive = activeInHierarchy();
    // Acts only on the change from active to inactive; wasActive_ holds the result of the previous
    // pass.
    if (wasActive_ && !nowActive)  // deactivation ends every routine and timer of the object
        for (auto& c : components_) engine.scheduler().StopOwnedBy(c.get());
    wasActive_ = nowActive;
    // Index loops: a callback may add components or change activation again.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->pendingDestroy_) continue;
        const bool active = activeInHierarchy();
        if (active && !c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // Asked again after Awake, which may have switched the object or the component off.
        const bool shouldRun = activeInHierarchy() && c->enabled_ && c->awoken_;
        if (shouldRun && !c->callbacksEnabled_) {
            // Set before the callbacks, so that a nested RefreshActivation does not enable the
            // component twice.
            c->callbacksEnabled_ = true;
            engine.Register(*c);
            c->OnEnable();
            // A component that is enabled again after it has started is not queued a second time.
            if (!c->started_) engine.QueueStart(*c);
        } else if (!shouldRun && c->callbacksEnabled_) {
            c->callbacksEnabled_ = false;
            engine.Unregister(*c);
            c->OnDisable();
        }
    }
    const auto kids = transform_.children();  // copy: callbacks may re-parent
    for (auto* child : kids)
        if (child->parent() == &transform_) child->gameObject().RefreshActivation();
}

void GameObject::RemoveComponent(Component* c) {
    std::erase_if(components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

} // namespace gf
