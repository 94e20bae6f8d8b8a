/*
 * Runs coroutine routines and named timers against the clocks in Time. Start runs a routine at
 * once up to its first wait; the awaitable then reaches SetWait through the thread's current
 * scheduler, which notes on the entry what it waits for. Later passes resume the entries that are
 * due. Stopping only marks an entry, and Compact frees it once no routine is running.
 */
#include "platform/core/scheduler.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cstdlib>

namespace gf {

namespace {
// Set only while a routine is being resumed, so an awaitable can find the scheduler that runs it.
thread_local Scheduler* tCurrentScheduler = nullptr;
// Delays arrive as floats: 0.1f is a little over 0.1, and five of them must still be due at 0.5 s.
constexpr double kTimeEpsilon = 1e-5;
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("a routine threw an exception; stopping the game");
    std::abort();
}

void WaitAwaiter::await_suspend(coro::coroutine_handle<> h) const {
    if (tCurrentScheduler) tCurrentScheduler->SetWait(h, kind, amount);
}

Scheduler::~Scheduler() {
    for (auto* e : entries_) delete e;
}

unsigned long long Scheduler::Start(Component& owner, Routine routine) {
    // An empty or finished routine gets id 0, which no entry has because ids start at 1.
    if (routine.done()) return 0;
    auto* e = new Entry;
    e->id = nextId_++;
    e->owner = &owner;
    e->ownerRef = Ref<Component>(&owner);
    e->leaf = routine.handle();
    e->root = std::move(routine);
    entries_.push_back(e);
    // Copied now, because a routine that ends at once is deleted by Compact.
    const auto id = e->id;
    Resume(*e);  // runs synchronously up to its first wait
    Compact();
    return id;
}

void Scheduler::SetWait(coro::coroutine_handle<> leaf, WaitKind kind, double amount) {
    if (!current_) return;
    // The suspended coroutine may be one that the root awaits, so this handle, not the root's,
    // must be resumed next.
    current_->leaf = leaf;
    current_->kind = kind;
    switch (kind) {
    case WaitKind::ScaledSeconds: current_->until = time_.timeDouble() + amount; break;
    case WaitKind::RealSeconds: current_->until = time_.realtimeDouble() + amount; break;
    // Due asks for a higher count, so a wait set in frame 7 ends in frame 8 at the earliest.
    case WaitKind::Frame: current_->afterCount = time_.frameCount(); break;
    case WaitKind::PhysicsStep: current_->afterCount = time_.physicsStepCount(); break;
    case WaitKind::None: break;
    }
}

void Scheduler::Resume(Entry& e) {
    if (e.cancelled || !e.ownerRef) { e.cancelled = true; return; }
    // A running routine may start another, which nests this call; the outer values are put back
    // afterwards.
    Entry* saved = current_;
    Scheduler* savedSched = tCurrentScheduler;
    current_ = &e;
    tCurrentScheduler = this;
    e.running = true;
    // Cleared so that None after the resume means no wait was registered. Nothing could wake such
    // a routine, so it is cancelled below.
    e.kind = WaitKind::None;
    ++resuming_;
    e.leaf.resume();
    --resuming_;
    e.running = false;
    current_ = saved;
    tCurrentScheduler = savedSched;
    if (e.root.done() || e.kind == WaitKind::None) e.cancelled = true;
}

bool Scheduler::Due(const Entry& e) const {
    switch (e.kind) {
    // A 0.1f wait set at 0 is due at about 0.1000000015, and the tolerance lets a clock of 0.1
    // pass.
    case WaitKind::ScaledSeconds: return time_.timeDouble() >= e.until - kTimeEpsilon;
    case WaitKind::RealSeconds: return time_.realtimeDouble() >= e.until - kTimeEpsilon;
    case WaitKind::Frame: return time_.frameCount() > e.afterCount;
    case WaitKind::PhysicsStep: return time_.physicsStepCount() > e.afterCount;
    case WaitKind::None: return false;
    }
    return false;
}

void Scheduler::ResumePhysicsStepWaits() {
    // Routines started during the pass land beyond n and wait for a later one. Compact does
    // nothing while a routine runs, so the indices stay valid.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i];
        if (!e->cancelled && e->kind == WaitKind::PhysicsStep && Due(*e)) Resume(*e);
    }
    Compact();
}

void Scheduler::ResumeFrameWaits() {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i];
        // Each entry gets one turn per pass, so a zero-second wait goes on in a later pass instead
        // of looping here.
        if (e->cancelled || e->kind == WaitKind::PhysicsStep) continue;
        if (Due(*e)) Resume(*e);
    }
    Compact();
}

// A routine may stop itself: it then runs on to its next suspension and is freed after that.
void Scheduler::Stop(unsigned long long id) {
    for (auto* e : entries_)
        if (e->id == id) e->cancelled = true;
    Compact();
}

// Leaves the owner's timers running, unlike StopOwnedBy.
void Scheduler::StopRoutinesOf(const Component* owner) {
    for (auto* e : entries_)
        if (e->owner == owner) e->cancelled = true;
    Compact();
}

void Scheduler::StopOwnedBy(const Component* owner) {
    for (auto* e : entries_)
        if (e->owner == owner) e->cancelled = true;
    for (auto& t : timers_)
        if (t.owner == owner) t.cancelled = true;
    Compact();
}

size_t Scheduler::routineCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](Entry* e) { return !e->cancelled; }));
}

void Scheduler::Compact() {
    if (resuming_ > 0) return;  // a running routine's frame must not be destroyed under it
    // Destroying a frame may run destructors that stop other routines: they only mark them, and this
    // loop takes them on its next round, after the list is consistent again.
    if (compacting_) return;
    compacting_ = true;
    while (std::any_of(entries_.begin(), entries_.end(), [](Entry* e) { return e->cancelled; })) {
        dead_.clear();
        size_t kept = 0;
        for (Entry* e : entries_) {
            if (e->cancelled) dead_.push_back(e);
            else entries_[kept++] = e;
        }
        // The list is cut to the live entries before any delete, as destructors may come back in
        // and walk it.
        entries_.resize(kept);
        for (size_t i = 0; i < dead_.size(); ++i) delete dead_[i];
    }
    dead_.clear();
    compacting_ = false;
}

// A negative delay counts as zero, and a rate of zero or less makes the timer fire once.
void Scheduler::AddTimer(Component& owner, std::string name, double delay, double rate, std::function<void()> fn) {
    timers_.push_back(Timer{nextSeq_++, &owner, Ref<Component>(&owner), std::move(name),
                            time_.timeDouble() + std::max(0.0, delay), rate, std::move(fn)});
}

// A null name cancels all of the owner's timers. They are only marked, since a timer's handler may
// be the caller; RunDueTimers erases them.
void Scheduler::CancelTimers(const Component* owner, const std::string* name) {
    for (auto& t : timers_)
        if (t.owner == owner && (!name || t.name == *name)) t.cancelled = true;
}

bool Scheduler::HasTimer(const Component* owner, const std::string& name) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.cancelled && t.owner == owner && t.name == name; });
}

void Scheduler::RunDueTimers() {
    const double now = time_.timeDouble();
    // Earliest due first; ties in the order they were set.
    for (;;) {
        // The search starts afresh after each handler, which may have added or cancelled timers.
        Timer* next = nullptr;
        for (auto& t : timers_)
            if (!t.cancelled && t.due <= now + kTimeEpsilon && (!next || t.due < next->due || (t.due == next->due && t.seq < next->seq)))
                next = &t;
        if (!next) break;
        if (!next->ownerRef) { next->cancelled = true; continue; }
        auto fn = next->fn;  // the handler may add timers and move the vector
        // Moved on before the handler runs, so the handler can still cancel it, and counted from
        // the due time so that late frames cause no drift. Due at 1.0 with rate 0.5 and now 2.0,
        // it fires for 1.0, 1.5 and 2.0 in one call.
        if (next->rate > 0.0) {
            next->due += next->rate;
            next->seq = nextSeq_++;
        } else {
            next->cancelled = true;
        }
        fn();
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

} // namespace gf
