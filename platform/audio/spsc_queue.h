#pragma once
// A bounded queue for exactly one producer thread and one consumer thread, without locks: the game
// pushes mixer commands, the audio callback pops them. A full queue refuses at once instead of waiting.
#include <array>
#include <atomic>
#include <cstddef>

namespace gf {

template <class T, size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer side. False when the queue is full; the item is not stored.
    bool TryPush(const T& item) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= Capacity) return false;
        slots_[head & (Capacity - 1)] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the queue is empty.
    bool TryPop(T& out) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        out = slots_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Either side; a snapshot that may be stale by the time it is read.
    size_t SizeApprox() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire); }
    static constexpr size_t capacity() { return Capacity; }

private:
    // Head and tail on their own cache lines, so the two threads do not fight over one.
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    alignas(64) std::array<T, Capacity> slots_{};
};

} // namespace gf
