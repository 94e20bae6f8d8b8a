#pragma once
// C++20 coroutines from wherever the standard library keeps them: <coroutine>, or the
// <experimental/coroutine> of older libc++ (the web toolchain's), under one name, gf::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace gf::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace gf::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace gf::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace gf::coro
#else
#error "this standard library has no coroutines"
#endif

// A routine hands control straight to the next one (symmetric transfer) where the target can make that
// a tail call; WebAssembly without its tail-call extension, which older phone browsers lack, cannot,
// and there a finished routine resumes the one awaiting it instead, one nested call per awaited routine.
#if defined(__wasm__) && !defined(__wasm_tail_call__)
#define GF_CORO_SYMMETRIC_TRANSFER 0
#else
#define GF_CORO_SYMMETRIC_TRANSFER 1
#endif
