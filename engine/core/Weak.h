#pragma once
// Generational handles to engine objects. Every Object owns one slot of a table (index + generation);
// destroying the object bumps the slot's generation, so every handle to it tests dead at once.
// A handle is two integers: copying or testing one never allocates. Zero (index 0) is none.
#include <cstdint>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};
}  // namespace detail

/// The table of object slots behind Weak handles. Main thread only.
class ObjectSlots {
 public:
  struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(Id, Id) = default;
  };
  /// Takes a free slot for `object`; the returned id stays valid until Release.
  static Id Acquire(Object* object);
  /// Invalidates every handle holding `id` and returns the slot to the free list.
  static void Release(Id id);
  /// The live object behind `id`, or nullptr when the id is none or stale.
  static Object* Lookup(Id id) {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const detail::ObjectSlot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  /// Number of slots held by live objects (for tests of leaks).
  static std::size_t LiveCount() { return live_; }

 private:
  static inline std::vector<detail::ObjectSlot> slots_{detail::ObjectSlot{}};  // slot 0 is never handed out
  static inline std::uint32_t freeHead_ = 0;
  static inline std::size_t live_ = 0;
};

/// A non-owning handle to an Object (GameObject or Component) that tests dead once it is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* target) {  // NOLINT: converting from a pointer reads naturally
    if (target) id_ = target->slotId();
  }
  /// The target, or nullptr once it has been destroyed (or destruction was requested).
  T* Get() const { return static_cast<T*>(ObjectSlots::Lookup(id_)); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return ObjectSlots::Lookup(id_) != nullptr; }
  /// Equal when both name the same slot and generation (two dead handles to one object stay equal).
  bool operator==(const Weak& other) const { return id_ == other.id_; }
  /// True for a handle that never pointed at anything.
  bool IsNone() const { return id_.index == 0; }
  ObjectSlots::Id id() const { return id_; }

 private:
  ObjectSlots::Id id_{};
};

}  // namespace engine
