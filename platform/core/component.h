#pragma once
// Base of every behaviour on a scene object, with the engine's lifecycle hooks.
#include "platform/core/ref.h"

#include <functional>
#include <memory>
#include <string>

namespace gf {

class Engine;
class GameObject;
class Transform;
class Routine;
class Collider;
struct Collision;
struct RoutineId { unsigned long long value = 0; };

// A tag of the few component types looked up on hot paths (the overlay's layout), so GetComponent
// finds them without a dynamic_cast. A tagged type declares `static constexpr ComponentKind kKind`
// and passes it to the base constructor; its subclasses inherit the tag.
enum class ComponentKind : unsigned char { Other, RectTransform, Canvas };

class Component {
public:
    Component() = default;
    explicit Component(ComponentKind kind) : kind_(kind) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}        // created: first time the object is active in the hierarchy
    virtual void OnEnable() {}
    virtual void Start() {}        // before the first frame or physics step after enabling
    virtual void FixedUpdate() {}  // each physics step
    virtual void Update() {}       // each frame
    virtual void LateUpdate() {}   // after every component's Update
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics events, delivered after the step to the components of both objects.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Timers on scaled game time, named so they can be cancelled.
    void Invoke(const std::string& name, float delay, std::function<void()> fn);
    void InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Routines: coroutines owned by this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    bool destroyed() const { return !token_->alive || pendingDestroy_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    GameObject* owner_ = nullptr;
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool callbacksEnabled_ = false;  // OnEnable has run and OnDisable not yet
    bool pendingDestroy_ = false;
    int registrySlot_ = -1;
    ComponentKind kind_ = ComponentKind::Other;
};

} // namespace gf
