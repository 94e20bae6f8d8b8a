#pragma once
// The engine: owns the scene, the clocks, the pointer, the random generators and the systems
// (physics, cameras, overlay...) and runs one frame when its host calls Frame().
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace gf {

class Component;

// Each system type's slot in every engine's table of systems, handed out once per process on first use.
size_t NextSystemSlot();
template <class T>
size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
}

// A service of the engine with hooks into the frame. Systems run in ascending order().
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int order() const { return 0; }
    virtual void BeforeFrame() {}              // pointer latched, before any physics step (overlay clicks)
    virtual void PhysicsStep(float /*dt*/) {}  // one fixed step of the simulation
    virtual void AfterPhysicsStep() {}         // deliver the events gathered in the step
    virtual void AfterLateUpdate() {}          // camera brain and other last-moment work
    virtual void EndOfFrame() {}               // after destroyed objects are gone
    virtual void OnObjectDestroyed(GameObject& /*obj*/) {}
};

struct EngineConfig {
    uint32_t seed = 0;             // 0: seed from the clock
    bool headless = true;
    // Nothing of this engine is ever drawn (headless with no screenshot): pictures only a player
    // would see need not be made.
    bool neverDrawn = false;
    int64_t localClockStartTicks = 0;  // 0: the real local clock; otherwise a virtual one from here
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Pointer& pointer() { return pointer_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return *scheduler_; }
    const EngineConfig& config() const { return config_; }
    // A seed for clock-seeded generators: the real clock in the window, --seed headless.
    uint64_t ClockSeed();
    // The local clock: 100 ns ticks since 1 January of year 1.
    int64_t LocalTicks() const;

    // A system of type T, made on first use. Looked up by the type's slot: hashing its name each
    // time showed in every frame's cost.
    template <class T>
    T& System() {
        const size_t slot = SystemSlot<T>();
        if (slot < slots_.size() && slots_[slot]) return static_cast<T&>(*slots_[slot]);
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it != systems_.end()) {
            Remember(slot, it->second.get());
            return static_cast<T&>(*it->second);
        }
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        AddSystem(std::type_index(typeid(T)), std::move(s));
        Remember(slot, &ref);
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        const size_t slot = SystemSlot<T>();
        if (slot < slots_.size() && slots_[slot]) return static_cast<T*>(slots_[slot]);
        auto it = systems_.find(std::type_index(typeid(T)));
        if (it == systems_.end()) return nullptr;
        Remember(slot, it->second.get());
        return static_cast<T*>(it->second.get());
    }

    // One frame with `realSeconds` of real time since the last one.
    void Frame(double realSeconds);
    // True from the start of Frame() to the end of its last hook.
    bool inFrame() const { return inFrame_; }
    bool quitRequested = false;

    // Bookkeeping the components use.
    void Register(Component& c);
    void Unregister(Component& c);
    void QueueStart(Component& c);
    void NotifyDestroyed(GameObject& obj);
    size_t activeComponentCount() const;

private:
    void AddSystem(std::type_index key, std::unique_ptr<EngineSystem> s);
    void Remember(size_t slot, EngineSystem* system) const;
    void RunPendingStarts();
    template <class F> void ForEachActive(F&& f);
    template <class F> void ForEachSystem(F&& f);
    void CompactActive();

    EngineConfig config_;
    Time time_;
    Pointer pointer_;
    Random random_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Scene> scene_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    mutable std::vector<EngineSystem*> slots_;  // by SystemSlot<T>(); empty where not looked up yet
    struct OrderedSystem {
        EngineSystem* system;
        uint64_t added;  // systemsAdded_ when it joined
    };
    std::vector<OrderedSystem> ordered_;  // by order()
    uint64_t systemsAdded_ = 0;
    std::vector<Component*> active_;
    std::vector<Ref<Component>> pendingStart_;
    bool activeDirty_ = false;
    bool inFrame_ = false;
    uint64_t clockSeedCounter_ = 0;
};

} // namespace gf
