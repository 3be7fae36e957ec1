#pragma once
// A pool of objects kept for reuse: Get hands out a free object, Put gives it back. Objects are
// made in blocks that never move, so a pointer from Get stays valid for the pool's life; once the
// pool has made as many objects as are ever out at once, Get and Put allocate nothing. The pool
// owns every object it made and destroys them with itself; an object keeps its state between a
// Put and the next Get (resetting it is the caller's job). Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

template <class T>
class ObjectPool {
 public:
  /// A pool that makes objects `blockSize` at a time, at most `capacity` in all (0: no limit).
  explicit ObjectPool(std::size_t blockSize = 64, std::size_t capacity = 0)
      : blockSize_(blockSize > 0 ? blockSize : 1), capacity_(capacity) {}
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  /// A free object, making a block first when none is free; nullptr once `capacity` are out.
  T* Get() {
    if (free_.empty() && !Grow()) return nullptr;
    T* object = free_.back();
    free_.pop_back();
    if (bool* isFree = FreeFlag(object)) *isFree = false;
    return object;
  }
  /// Gives back an object that came from this pool's Get. Null, foreign or already-free objects
  /// are refused with an error line.
  void Put(T* object) {
    bool* isFree = object ? FreeFlag(object) : nullptr;
    if (!isFree || *isFree) {
      Log::Error("ObjectPool: refused an object that is not out of this pool");
      return;
    }
    *isFree = true;
    free_.push_back(object);
  }
  /// Makes objects until at least `count` exist (warm-up before play).
  void Reserve(std::size_t count) {
    while (made_ < count && Grow()) {
    }
  }

  /// Objects made so far (free and out).
  std::size_t Size() const { return made_; }
  /// Objects ready to be handed out.
  std::size_t FreeCount() const { return free_.size(); }
  /// Objects handed out and not given back.
  std::size_t OutCount() const { return made_ - free_.size(); }

 private:
  bool Grow() {
    std::size_t count = blockSize_;
    if (capacity_ > 0) {
      if (made_ >= capacity_) return false;
      if (count > capacity_ - made_) count = capacity_ - made_;
    }
    blocks_.push_back({std::make_unique<T[]>(count), std::make_unique<bool[]>(count), count});
    made_ += count;
    free_.reserve(made_);
    Block& block = blocks_.back();
    for (std::size_t i = count; i-- > 0;) {
      block.isFree[i] = true;
      free_.push_back(block.objects.get() + i);
    }
    return true;
  }
  // The free flag of an object of this pool, or nullptr for a foreign pointer.
  bool* FreeFlag(const T* object) {
    for (Block& b : blocks_) {
      const T* first = b.objects.get();
      if (std::less_equal<const T*>()(first, object) && std::less<const T*>()(object, first + b.count)) {
        return &b.isFree[static_cast<std::size_t>(object - first)];
      }
    }
    return nullptr;
  }

  struct Block {
    std::unique_ptr<T[]> objects;
    std::unique_ptr<bool[]> isFree;
    std::size_t count;
  };
  std::size_t blockSize_;
  std::size_t capacity_;
  std::size_t made_ = 0;
  std::vector<Block> blocks_;
  std::vector<T*> free_;
};

}  // namespace engine
