#pragma once
// Weak references to scene objects and components: they read as empty once the target is destroyed.
#include <memory>

namespace gf {

// Shared by an object and every Ref to it; the object clears it when it is really destroyed.
struct LifeToken {
    bool alive = true;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U>
    Ref(U* target) { Reset(target); }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), token_(other.token_) {}

    template <class U>
    void Reset(U* target) {
        ptr_ = target;
        token_ = target ? target->lifeToken() : nullptr;
    }

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U> friend class Ref;
    T* ptr_ = nullptr;
    // Held, not watched: the token outlives its object, so reading it needs no atomic lock.
    std::shared_ptr<LifeToken> token_;
};

} // namespace gf
