/*
 * Owns the scene, scheduler, clock and systems, and runs them in a fixed order in Frame: pending
 * starts, fixed steps, updates, routines and timers, late updates, then systems and clean-up.
 * Active components sit in a flat list whose holes are closed near the end of the frame, so hooks
 * may unregister components while the list is walked. Systems are kept sorted by order() and may
 * be added during a walk.
 */
#include "platform/core/engine.h"

#include "platform/core/component.h"
#include "platform/core/local_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace gf {

size_t NextSystemSlot() {
    static std::atomic<size_t> next{0};
    // Relaxed ordering is enough, since the counter only has to give distinct numbers and hands
    // over no other data.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Engine::Engine(EngineConfig config) : config_(config) {
    const uint32_t seed = config_.seed ? config_.seed
                                       : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random_.Seed(seed);
    scheduler_ = std::make_unique<Scheduler>(time_);
    scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    scene_->Clear();
    scheduler_.reset();
    // Systems go last: components unregister from them while the scene is torn down.
    ordered_.clear();
    slots_.clear();  // a system that looks another up while it goes finds it the slow way
    systems_.clear();
}

uint64_t Engine::ClockSeed() {
    ++clockSeedCounter_;
    // The shift leaves the low 20 bits to the counter, so with a set seed the sequence repeats
    // from run to run: seed 1 gives 1048577, then 1048578.
    if (config_.seed) return (static_cast<uint64_t>(config_.seed) << 20) ^ clockSeedCounter_;
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^ (clockSeedCounter_ << 40);
}

int64_t Engine::LocalTicks() const {
    // There are 1e7 ticks to the second: 1.5 seconds of run time add 15,000,000.
    if (config_.localClockStartTicks) return config_.localClockStartTicks + static_cast<int64_t>(time_.realtimeDouble() * 1e7);
    return LocalClock::NowTicks();
}

void Engine::AddSystem(std::type_index key, std::unique_ptr<EngineSystem> s) {
    ordered_.push_back({s.get(), ++systemsAdded_});
    // Lower order() runs first, and the stable sort keeps systems of equal order as they were
    // added.
    std::stable_sort(ordered_.begin(), ordered_.end(), [](auto& a, auto& b) { return a.system->order() < b.system->order(); });
    systems_.emplace(key, std::move(s));
}

void Engine::Remember(size_t slot, EngineSystem* system) const {
    if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
    slots_[slot] = system;
}

void Engine::Register(Component& c) {
    if (c.registrySlot_ >= 0) return;
    c.registrySlot_ = static_cast<int>(active_.size());
    active_.push_back(&c);
}

void Engine::Unregister(Component& c) {
    if (c.registrySlot_ < 0) return;
    // Leaves a hole rather than erasing, which would shift the components behind it under a walk
    // in progress and make their stored slots wrong.
    active_[static_cast<size_t>(c.registrySlot_)] = nullptr;
    c.registrySlot_ = -1;
    activeDirty_ = true;
}

void Engine::QueueStart(Component& c) { pendingStart_.emplace_back(&c); }

size_t Engine::activeComponentCount() const {
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](auto* c) { return c != nullptr; }));
}

void Engine::CompactActive() {
    if (!activeDirty_) return;
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r) {
        if (!active_[r]) continue;
        // Slots must follow the moved pointers: [A, null, B] becomes [A, B], and B's slot goes
        // from 2 to 1.
        active_[r]->registrySlot_ = static_cast<int>(w);
        active_[w++] = active_[r];
    }
    active_.resize(w);
    activeDirty_ = false;
}

template <class F>
void Engine::ForEachActive(F&& f) {
    // Components enabled during this pass wait for the next one.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = active_[i]; c && c->started_) f(*c);
}

void Engine::RunPendingStarts() {
    while (!pendingStart_.empty()) {
        // Start may queue more components, so the batch is moved out first and the outer loop runs
        // until none are left. A component that is disabled by its turn leaves the queue without
        // its Start.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// A system first asked for inside a hook (a handler's first use of the preference store, say) joins the
// list while it is walked: the newcomer runs from the next walk, and the walk goes on after the system
// it was at, wherever the sorted insert moved it. Nothing is copied for a walk.
template <class F>
void Engine::ForEachSystem(F&& f) {
    const uint64_t startAdded = systemsAdded_;
    uint64_t seen = startAdded;
    for (size_t i = 0; i < ordered_.size(); ++i) {
        if (ordered_[i].added > startAdded) continue;
        EngineSystem* s = ordered_[i].system;
        f(*s);
        if (systemsAdded_ != seen) {
            seen = systemsAdded_;
            // If a newcomer sorts in ahead of the system at index 2, that system is now at 3 and
            // the walk goes on at 4.
            i = static_cast<size_t>(std::find_if(ordered_.begin(), ordered_.end(), [s](auto& e) { return e.system == s; }) -
                                    ordered_.begin());
        }
    }
}

void Engine::NotifyDestroyed(GameObject& obj) {
    ForEachSystem([&obj](EngineSystem& s) { s.OnObjectDestroyed(obj); });
}

void Engine::Frame(double realSeconds) {
    inFrame_ = true;
    pointer_.BeginFrame();
    const int steps = time_.BeginFrame(realSeconds);
    RunPendingStarts();
    ForEachSystem([](EngineSystem& s) { s.BeforeFrame(); });

    for (int i = 0; i < steps; ++i) {
        RunPendingStarts();
        ForEachActive([](Component& c) { c.FixedUpdate(); });
        ForEachSystem([](EngineSystem& s) { s.PhysicsStep(Time::kFixedDeltaTime); });
        time_.StepDone();
        ForEachSystem([](EngineSystem& s) { s.AfterPhysicsStep(); });
        scheduler_->ResumePhysicsStepWaits();
    }
    time_.FinishSteps();

    RunPendingStarts();
    ForEachActive([](Component& c) { c.Update(); });
    scheduler_->ResumeFrameWaits();
    scheduler_->RunDueTimers();
    RunPendingStarts();
    ForEachActive([](Component& c) { c.LateUpdate(); });
    ForEachSystem([](EngineSystem& s) { s.AfterLateUpdate(); });

    scene_->FlushDestroyed();
    // The frame's walks over active components are done by now, so slots can be renumbered.
    CompactActive();
    ForEachSystem([](EngineSystem& s) { s.EndOfFrame(); });
    inFrame_ = false;
}

} // namespace gf
