#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine.
//
//   Routine Blink() { while (true) { Toggle(); co_await WaitSeconds(0.5f); } }
//   StartRoutine(Blink());
//
// A routine may co_await another Routine, which then runs to its end first.
#include "platform/core/coroutine.h"
#include <cstdint>
#include <utility>

namespace gf {

class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
#if GF_CORO_SYMMETRIC_TRANSFER
        coro::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : coro::noop_coroutine();
        }
#else
        void await_suspend(Handle h) noexcept {
            // The awaiting routine may destroy this one as it goes on: nothing here is touched after.
            auto next = h.promise().continuation;
            if (next && !h.promise().startingInline) next.resume();
        }
#endif
        void await_resume() const noexcept {}
    };
    struct promise_type {
        coro::coroutine_handle<> continuation;
#if !GF_CORO_SYMMETRIC_TRANSFER
        bool startingInline = false;  // run from the awaiting routine's co_await, which goes on by itself
#endif
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return done(); }
#if GF_CORO_SYMMETRIC_TRANSFER
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
#else
    bool await_suspend(coro::coroutine_handle<> parent) noexcept {
        promise_type& p = handle_.promise();
        p.continuation = parent;
        p.startingInline = true;
        handle_.resume();
        p.startingInline = false;
        return !handle_.done();  // one that finished at once lets the awaiting routine go straight on
    }
#endif
    void await_resume() const noexcept {}

private:
    void Reset() { if (handle_) { handle_.destroy(); handle_ = {}; } }
    Handle handle_;
};

enum class WaitKind { None, ScaledSeconds, RealSeconds, Frame, PhysicsStep };

// The awaitables. Each registers what the running routine waits for with the scheduler.
struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
inline WaitAwaiter WaitSeconds(float seconds) { return {WaitKind::ScaledSeconds, seconds}; }
inline WaitAwaiter WaitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds}; }
inline WaitAwaiter NextFrame() { return {WaitKind::Frame, 0.0}; }
inline WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep, 0.0}; }

} // namespace gf
