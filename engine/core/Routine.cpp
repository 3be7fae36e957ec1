/*
 * Runs started coroutines, each through a record that the scheduler owns. Start takes over the
 * frame, ties it to a record and resumes it up to its first wait; the awaiter writes that wait
 * into the record, and a later pass tests it and resumes the deepest nested frame. Free ends a
 * record: it raises the generation so old handles stop matching, then destroys the frame. A
 * routine that is executing is only marked cancelled, and Resume frees it once control comes back.
 */
#include "engine/core/Routine.h"

#include <array>
#include <string>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FrameTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// One started routine: its outermost frame, the frame currently running (deepest nested), what it
// waits for, and its place in its owner's list.
struct RoutineRecord {
  // The scheduler destroys only top; a nested frame belongs to the Routine object that its parent
  // awaits.
  Routine::Handle top, current;
  Component* owner = nullptr;
  RoutineRecord* ownerPrev = nullptr;
  RoutineRecord* ownerNext = nullptr;
  std::uint32_t index = 0;
  std::uint32_t generation = 1;
  // Position in the scheduler's active list, -1 when not live. Compact keeps it current, so Free
  // can clear the slot without a search.
  std::int32_t activeSlot = -1;
  WaitKind kind = WaitKind::None;
  int frame = 0;  // frame count when it suspended
  // The clock value that ends a timed wait, on the scaled or the unscaled clock according to kind.
  double until = 0;
  // For Until, context points at the predicate inside the awaiter, which stays in place while the
  // coroutine is suspended there.
  bool (*test)(const void*) = nullptr;
  const void* context = nullptr;
  bool live = false, running = false, cancelled = false;
  std::uint32_t nextFree = 0;

  /// The head of a component's list of routines.
  static RoutineRecord*& OwnerList(Component* owner) { return owner->routines_; }
};

namespace {

// Coroutine frames by power-of-two size class, kept on free lists and never given back.
class FramePool {
 public:
  static constexpr std::size_t kSmallest = 64, kClasses = 7;  // 64 … 4096 bytes
  void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == kClasses) return ::operator new(size);
    if (FreeBlock* block = free_[c]) {
      free_[c] = block->next;
      return block;
    }
    return ::operator new(kSmallest << c);
  }
  // The size must be the one Allocate was given, since it alone picks the free list the block goes
  // back to.
  void Deallocate(void* p, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == kClasses) {
      ::operator delete(p);
      return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_[c];
    free_[c] = block;
  }

 private:
  // The link is stored in the unused block itself, so the free lists need no memory of their own.
  struct FreeBlock {
    FreeBlock* next;
  };
  // Finds the smallest class that holds the size: 100 bytes gives class 1 (128 bytes). 5000 bytes
  // fits none and gives kClasses, which sends the request to the global heap.
  static std::size_t ClassOf(std::size_t size) {
    std::size_t c = 0;
    while (c < kClasses && (kSmallest << c) < size) ++c;
    return c;
  }
  std::array<FreeBlock*, kClasses> free_{};
};

FramePool& Frames() {
  static FramePool* pool = new FramePool;  // outlives every static that may still hold a frame
  return *pool;
}

class Scheduler {
 public:
  static constexpr std::uint32_t kChunk = 256;

  // Index 300 is slot 44 of chunk 1. Chunks stay where they are when more are added, so record
  // pointers remain valid.
  RoutineRecord& At(std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }

  RoutineRecord* Allocate() {
    // 0 means an empty free list, because index 0 is never handed out.
    if (freeHead_ == 0) Grow();
    RoutineRecord* r = &At(freeHead_);
    freeHead_ = r->nextFree;
    r->live = true;
    r->running = r->cancelled = false;
    r->kind = WaitKind::None;
    r->activeSlot = static_cast<std::int32_t>(active_.size());
    active_.push_back(r);
    ++count_;
    return r;
  }

  void LinkOwner(RoutineRecord* r, Component* owner, RoutineRecord*& head) {
    r->owner = owner;
    r->ownerPrev = nullptr;
    r->ownerNext = head;
    if (head) head->ownerPrev = r;
    head = r;
  }
  static void UnlinkOwner(RoutineRecord* r, RoutineRecord*& head) {
    if (r->ownerPrev) r->ownerPrev->ownerNext = r->ownerNext;
    else head = r->ownerNext;
    if (r->ownerNext) r->ownerNext->ownerPrev = r->ownerPrev;
    r->ownerPrev = r->ownerNext = nullptr;
    r->owner = nullptr;
  }

  // Pass ownerHead as null when the record is already off its owner's list. The record must be
  // fully back on the free list before the frame is destroyed, because a destructor that starts a
  // routine may take this very record.
  void Free(RoutineRecord* r, RoutineRecord** ownerHead) {
    if (!r->live) return;
    if (r->owner && ownerHead) UnlinkOwner(r, *ownerHead);
    r->live = false;
    // Skips 0 on wrap-around, so a live record never carries the generation of a default handle.
    if (++r->generation == 0) r->generation = 1;
    // The slot is cleared rather than erased, so the indexes of a pass in progress do not shift.
    active_[static_cast<std::size_t>(r->activeSlot)] = nullptr;
    r->activeSlot = -1;
    ++holes_;
    --count_;
    Routine::Handle top = std::exchange(r->top, {});
    r->current = {};
    r->nextFree = freeHead_;
    freeHead_ = r->index;
    if (top) top.destroy();  // destructors of its locals may start or stop other routines
  }

  void Resume(RoutineRecord* r) {
    r->kind = WaitKind::None;
    r->running = true;
    r->current.resume();
    r->running = false;
    // The owner is read only now: StopAll may have unlinked the record while it ran, leaving owner
    // null.
    if (r->cancelled || r->top.done()) Free(r, r->owner ? &RoutineRecord::OwnerList(r->owner) : nullptr);
  }

  bool Ready(const RoutineRecord* r, int frame, bool endOfFrame) const {
    // No frame check here, so a wait begun earlier in this frame can end in this frame's last
    // pass.
    if (endOfFrame) return r->kind == WaitKind::EndOfFrame;
    if (r->frame >= frame) return false;
    switch (r->kind) {
      case WaitKind::NextFrame: return true;
      // The small tolerance absorbs rounding in the summed clock: ten frames of 0.1 s add up to
      // 0.9999999999999999, and Wait(1) would otherwise take an eleventh.
      case WaitKind::Scaled: return Time::timeAsDouble() + 1e-9 >= r->until;
      case WaitKind::Realtime: return Time::unscaledTimeAsDouble() + 1e-9 >= r->until;
      case WaitKind::Until: return r->test(r->context);
      case WaitKind::None:
      case WaitKind::EndOfFrame: return false;
    }
    return false;
  }

  void Pass(bool endOfFrame) {
    Compact();
    const int frame = Time::frameCount();
    const std::size_t count = active_.size();  // routines started during the pass wait for the next
    for (std::size_t i = 0; i < count; ++i) {
      RoutineRecord* r = active_[i];
      if (!r || r->running || !Ready(r, frame, endOfFrame)) continue;
      // Checking live alone is not enough: the predicate may stop this routine and start another
      // that reuses the record in a later slot.
      if (active_[i] != r || !r->live) continue;  // a predicate stopped it
      Resume(r);
    }
    Compact();
  }

  // Closes the gaps and keeps start order: with A, empty, C, the record C moves from slot 2 to
  // slot 1.
  void Compact() {
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (RoutineRecord* r : active_) {
      if (!r) continue;
      r->activeSlot = static_cast<std::int32_t>(out);
      active_[out++] = r;
    }
    active_.resize(out);
    holes_ = 0;
  }

  // Returns null for the none handle, an index beyond the chunks, a freed record, or a record
  // since reused under a newer generation.
  RoutineRecord* Find(RoutineHandle h) {
    if (h.index == 0 || h.index >= chunks_.size() * kChunk) return nullptr;
    RoutineRecord* r = &At(h.index);
    return (r->live && r->generation == h.generation) ? r : nullptr;
  }

  std::vector<RoutineRecord*>& active() { return active_; }
  std::size_t count() const { return count_; }

 private:
  void Grow() {
    const auto base = static_cast<std::uint32_t>(chunks_.size() * kChunk);
    chunks_.push_back(std::make_unique<RoutineRecord[]>(kChunk));
    // Counts down so that the lowest index ends up at the head: the first chunk hands out 1, 2, 3
    // and so on up to 255.
    for (std::uint32_t i = kChunk; i-- > 0;) {
      const std::uint32_t index = base + i;
      if (index == 0) continue;  // index 0 is the none handle
      RoutineRecord& r = At(index);
      r.index = index;
      r.nextFree = freeHead_;
      freeHead_ = index;
    }
  }

  std::vector<std::unique_ptr<RoutineRecord[]>> chunks_;
  std::vector<RoutineRecord*> active_;
  std::size_t holes_ = 0, count_ = 0;
  std::uint32_t freeHead_ = 0;
};

Scheduler& S() {
  static Scheduler* scheduler = new Scheduler;  // frames may be freed during static destruction
  return *scheduler;
}

}  // namespace

// --- Routine and its awaiters ---

void* Routine::promise_type::operator new(std::size_t size) { return Frames().Allocate(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  Frames().Deallocate(frame, size);
}

void Routine::promise_type::unhandled_exception() const noexcept {
  Log::Error("A routine let an exception escape; routines report failures as values");
  std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// The child shares its parent's record, so a wait inside it suspends the whole routine, and
// current makes the next Resume enter the child directly. Returning the child's handle starts it
// at once.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  RoutineRecord* record = parent.promise().record;
  child.promise().record = record;
  child.promise().continuation = parent;
  if (record) record->current = child;
  return child;
}

// A finished nested routine hands control straight back to its parent within the same Resume. The
// outermost one returns to Resume instead, which finds top done and frees the record.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
  promise_type& p = finished.promise();
  if (p.continuation) {
    if (p.record) p.record->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

void WaitAwaiter::await_suspend(Routine::Handle waiting) noexcept {
  RoutineRecord* r = waiting.promise().record;
  if (!r) return;
  r->kind = kind;
  r->frame = Time::frameCount();
  r->test = test;
  r->context = context;
  // Counted from the moment of suspension: Wait(0.5) at time 2.0 ends at 2.5.
  if (kind == WaitKind::Scaled) r->until = Time::timeAsDouble() + seconds;
  if (kind == WaitKind::Realtime) r->until = Time::unscaledTimeAsDouble() + seconds;
  // Waits of half a second and more are the deliberate pauses the start-up benchmark counts apart.
  if (seconds >= 0.5 && FrameTrace::enabled()) FrameTrace::Mark("wait", std::to_string(seconds));
}

// --- Routines ---

RoutineHandle Routines::Start(Component* owner, Routine routine) {
  // From here the frame no longer belongs to the parameter, so a path that does not start it must
  // destroy it.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (owner && !owner->isActiveAndEnabled()) {
    Log::Warning("Routine not started: \"" + owner->name() + "\" is destroyed, disabled or inactive");
    h.destroy();
    return {};
  }
  Scheduler& s = S();
  RoutineRecord* r = s.Allocate();
  r->top = r->current = h;
  h.promise().record = r;
  if (owner) s.LinkOwner(r, owner, owner->routines_);
  // Copied before the first run, which may finish the routine and free its record; Find then tells
  // whether the same routine is still there.
  const RoutineHandle handle{r->index, r->generation};
  s.Resume(r);
  return s.Find(handle) ? handle : RoutineHandle{};
}

void Routines::Stop(RoutineHandle handle) {
  RoutineRecord* r = S().Find(handle);
  if (!r) return;
  // A frame cannot be destroyed while its code is executing, so Resume does it after the coroutine
  // suspends.
  if (r->running) {
    r->cancelled = true;
    return;
  }
  S().Free(r, r->owner ? &r->owner->routines_ : nullptr);
}

void Routines::StopAll(const Component* owner) {
  if (!owner) return;
  auto* mutableOwner = const_cast<Component*>(owner);
  // The head is read afresh each round because destructors in a freed frame may change the list.
  // Unlinking first also removes running records, which are not freed here, so the loop can end.
  while (RoutineRecord* r = mutableOwner->routines_) {
    Scheduler::UnlinkOwner(r, mutableOwner->routines_);
    if (r->running) r->cancelled = true;
    else S().Free(r, nullptr);
  }
}

// A routine cancelled while executing already counts as not running, though ActiveCount includes
// it until it is freed.
bool Routines::IsRunning(RoutineHandle handle) {
  const RoutineRecord* r = S().Find(handle);
  return r && !r->cancelled;
}

std::size_t Routines::ActiveCount() { return S().count(); }

void Routines::RunFramePass() { S().Pass(false); }
void Routines::RunEndOfFramePass() { S().Pass(true); }

void Routines::StopEverything() {
  Scheduler& s = S();
  // The size is read again each round, so routines started by destructors during the sweep are
  // stopped too.
  for (std::size_t i = 0; i < s.active().size(); ++i) {
    RoutineRecord* r = s.active()[i];
    if (!r) continue;
    if (r->owner) Scheduler::UnlinkOwner(r, r->owner->routines_);
    if (r->running) r->cancelled = true;
    else s.Free(r, nullptr);
  }
  s.Compact();
}

}  // namespace engine
