#pragma once
// Runs the routines and timers of all components on the engine's clocks.
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <functional>
#include <string>
#include <vector>

namespace gf {

class Component;
class Time;

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    // Routines
    unsigned long long Start(Component& owner, Routine routine);
    void Stop(unsigned long long id);
    void StopRoutinesOf(const Component* owner);
    void StopOwnedBy(const Component* owner);  // routines and timers
    // Resumes the routines whose wait of this kind is over.
    void ResumePhysicsStepWaits();
    void ResumeFrameWaits();  // one-frame, scaled and real-second waits
    size_t routineCount() const;

    // Timers
    void AddTimer(Component& owner, std::string name, double delay, double rate, std::function<void()> fn);
    void CancelTimers(const Component* owner, const std::string* name);
    bool HasTimer(const Component* owner, const std::string& name) const;
    void RunDueTimers();
    size_t timerCount() const { return timers_.size(); }

    // Called by WaitAwaiter while a routine of this scheduler runs.
    void SetWait(coro::coroutine_handle<> leaf, WaitKind kind, double amount);

private:
    struct Entry {
        unsigned long long id = 0;
        const Component* owner = nullptr;
        Ref<Component> ownerRef;
        Routine root;
        coro::coroutine_handle<> leaf;
        WaitKind kind = WaitKind::None;
        double until = 0.0;       // seconds on the clock of `kind`
        int64_t afterCount = 0;   // frame or step counter the wait started at
        bool running = false;
        bool cancelled = false;
    };
    struct Timer {
        unsigned long long seq;
        const Component* owner;
        Ref<Component> ownerRef;
        std::string name;
        double due;
        double rate;  // < 0 for one-shot
        std::function<void()> fn;
        bool cancelled = false;
    };
    void Resume(Entry& e);
    bool Due(const Entry& e) const;
    void Compact();

    const Time& time_;
    std::vector<Entry*> entries_;
    std::vector<Entry*> dead_;  // kept between compactions
    bool compacting_ = false;
    std::vector<Timer> timers_;
    Entry* current_ = nullptr;
    unsigned long long nextId_ = 1;
    unsigned long long nextSeq_ = 1;
    int resuming_ = 0;
};

} // namespace gf
