/*
 * Holds a scene object's state and finds components on it, below it or above it. Components are
 * owned here in the order they were attached, and searches go in that order. A component marked
 * pendingDestroy_ stays in the list until it is removed, but the searches pass over it. The tree
 * itself lives in Transform, so searches through children and parents step from transform to
 * transform and back to each one's object.
 */
#pragma once
// A scene object: name, tag, layer, active state, a transform and its components.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace gf {

class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    // A copy would share no identity with the first object: transform_ is built on this object,
    // and the components' owner_ points to it.
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag = "Untagged";
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }

    // Awake and OnEnable run before this returns when the object is active. Values they need must
    // therefore come through the constructor arguments, as setting them on the returned reference
    // is too late.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        // Types with a kKind are found by comparing that tag, which avoids a dynamic_cast per
        // component. The match is exact, and the static_cast relies on a component with this kind_
        // really being a T. Types without a kKind also match through derived classes.
        if constexpr (requires { T::kKind; }) {
            for (auto& c : components_)
                if (c->kind_ == T::kKind && !c->pendingDestroy_) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->pendingDestroy_) return t;
        }
        return nullptr;
    }
    // Tests with dynamic_cast even when T has a kKind, so components of classes derived from T are
    // included.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->pendingDestroy_) out.push_back(t);
        return out;
    }
    // This object and its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Without includeInactive, an inactive object ends the search of its whole branch.
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : transform_.children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Appends to out without clearing it, so results of several calls can be gathered. Inactive
    // objects are included by default, unlike in GetComponentInChildren.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* child : transform_.children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    // Starts at this object itself and climbs to the root; inactive objects are searched too.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    // Already true once the object is marked for destruction, while the token changes only in the
    // destructor.
    bool destroyed() const { return !token_->alive || pendingDestroy_; }

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class Engine;
    void Attach(std::unique_ptr<Component> c);
    // Runs Awake / OnEnable / OnDisable so the callbacks match the current active state.
    void RefreshActivation();
    void RemoveComponent(Component* c);

    Scene& scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
    int layer_ = 0;
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    // Result of activeInHierarchy() at the last RefreshActivation, kept to notice a deactivation.
    bool wasActive_ = false;
};

// Defined here because the bodies need the complete GameObject.
template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

} // namespace gf
