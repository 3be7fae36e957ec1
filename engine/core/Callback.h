#pragma once
// A move-only callable with fixed inline storage: storing one never allocates, so callbacks can be
// kept and called in the per-frame path. A callable larger than the buffer fails to compile.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class Callback;

template <class R, class... Args, std::size_t Capacity>
class Callback<R(Args...), Capacity> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}  // NOLINT: an empty callback reads naturally as nullptr
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Callback> && std::is_invocable_r_v<R, D&, Args...>>>
  Callback(F&& f) {  // NOLINT: implicit like std::function
    static_assert(sizeof(D) <= Capacity, "callable too large for Callback: capture less or raise Capacity");
    static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned for Callback");
    static_assert(std::is_nothrow_move_constructible_v<D>, "Callback needs a nothrow-movable callable");
    ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
    ops_ = &OpsFor<D>::table;
  }
  Callback(Callback&& other) noexcept { MoveFrom(other); }
  Callback& operator=(Callback&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  ~Callback() { Reset(); }

  /// Calls the stored callable; calling an empty Callback is a programming error.
  R operator()(Args... args) const { return ops_->invoke(storage_, std::forward<Args>(args)...); }
  explicit operator bool() const { return ops_ != nullptr; }
  /// Destroys the stored callable; the Callback is empty afterwards.
  void Reset() {
    if (ops_) ops_->destroy(storage_);
    ops_ = nullptr;
  }

 private:
  struct Ops {
    R (*invoke)(void*, Args&&...);
    void (*move)(void* from, void* to);
    void (*destroy)(void*);
  };
  template <class D>
  struct OpsFor {
    static R Invoke(void* p, Args&&... args) { return (*static_cast<D*>(p))(std::forward<Args>(args)...); }
    static void Move(void* from, void* to) {
      ::new (to) D(std::move(*static_cast<D*>(from)));
      static_cast<D*>(from)->~D();
    }
    static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
    static constexpr Ops table{&Invoke, &Move, &Destroy};
  };
  void MoveFrom(Callback& other) {
    if (!other.ops_) return;
    other.ops_->move(other.storage_, storage_);
    ops_ = other.ops_;
    other.ops_ = nullptr;
  }

  alignas(std::max_align_t) mutable unsigned char storage_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
