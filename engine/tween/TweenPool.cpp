/*
 * Hands out tween records by index and recycles them in two stages. Release only marks a record
 * dead and changes its generation, which makes Find reject old handles; Compact later destroys the
 * callables and returns the index to the free list. Acquire compacts or adds a chunk when that
 * list is empty.
 */
#include "engine/tween/TweenPool.h"

namespace engine::tween_detail {

std::uint32_t TweenPool::Acquire() {
  // During a step the pool grows instead, because compacting would shift active_ and destroy
  // callables that may be running.
  if (free_.empty() && dead_ > 0 && !stepping_) Compact();
  if (free_.empty()) {
    const auto first = static_cast<std::uint32_t>(chunks_.size()) * kChunkSize;
    chunks_.push_back(std::make_unique<TweenRecord[]>(kChunkSize));
    // Both lists can hold every record, so recycling never grows them.
    free_.reserve(chunks_.size() * kChunkSize);
    active_.reserve(chunks_.size() * kChunkSize);
    // Pushed in descending order so the lowest index is popped first. Index 0 is kNone, so the
    // first chunk yields 255 usable records.
    for (std::uint32_t i = kChunkSize; i-- > 0;) {
      if (first + i != kNone) free_.push_back(first + i);
    }
  }
  const std::uint32_t index = free_.back();
  free_.pop_back();
  TweenRecord& record = At(index);
  // The generation must survive the wipe, or handles to the slot's former tween would match again.
  const std::uint32_t generation = record.generation;
  record = TweenRecord{};
  record.generation = generation;
  record.live = true;
  active_.push_back(index);
  return index;
}

TweenRecord* TweenPool::Find(TweenId id) {
  if (id.index == kNone || (id.index >> kChunkBits) >= chunks_.size()) return nullptr;
  TweenRecord& record = At(id.index);
  return record.live && record.generation == id.generation ? &record : nullptr;
}

void TweenPool::Release(std::uint32_t index) {
  TweenRecord& record = At(index);
  if (!record.live) return;
  record.live = false;
  if (++record.generation == 0) record.generation = 1;  // zero stays "none"
  ++dead_;
}

void TweenPool::Compact() {
  if (dead_ == 0) return;
  std::size_t kept = 0;
  for (const std::uint32_t index : active_) {
    TweenRecord& record = At(index);
    if (record.live) {
      // Survivors slide down in place, keeping creation order; kept never passes the read
      // position, so nothing unread is overwritten.
      active_[kept++] = index;
      continue;
    }
    // Callables are destroyed here, never while one of them may be running.
    record.getter.Reset();
    record.setter.Reset();
    record.onUpdate.Reset();
    record.onStepComplete.Reset();
    record.onComplete.Reset();
    free_.push_back(index);
  }
  active_.resize(kept);
  dead_ = 0;
}

void TweenPool::Reset() {
  for (const std::uint32_t index : active_) Release(index);
  stepping_ = false;
  Compact();
}

}  // namespace engine::tween_detail
