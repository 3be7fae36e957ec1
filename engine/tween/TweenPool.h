#pragma once
// The records behind tween handles (internal to engine/tween). Records sit in fixed chunks that
// never move, so a reference stays valid while callbacks start new tweens; freed records go back on
// a free list and are reused, so a warm pool allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine::tween_detail {

inline constexpr std::uint32_t kNone = 0;
/// A sequence's playhead before it has been evaluated (or after a restart rewound it).
inline constexpr float kBeforeStart = -1.0f;

struct TweenRecord {
  enum class Kind : std::uint8_t { Value, Sequence, Callback };

  std::uint32_t generation = 1;
  bool live = false;
  bool started = false;     // the delay has passed and the start value was read
  bool completing = false;  // OnComplete is running
  bool unscaled = false;
  bool relative = false;
  bool hasFrom = false;
  bool customShape = false;
  Kind kind = Kind::Value;
  TweenValueKind valueKind = TweenValueKind::Float;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  float overshootOrAmplitude = 0;
  float period = 0;
  int loops = 1;
  float delay = 0;
  float delayElapsed = 0;
  float duration = 0;
  int loopIndex = 0;       // the loop being played
  int completedLoops = 0;
  float loopTime = 0;      // seconds into the current loop, in [0, duration]

  TweenValue start, end, change;
  TweenTarget target;
  Getter getter;
  Setter setter;
  Action onUpdate, onStepComplete, onComplete;

  // Sequence links: children in timeline order, each with its start time in the parent.
  std::uint32_t parent = kNone, firstChild = kNone, lastChild = kNone, next = kNone, prev = kNone;
  float startAt = 0;
  float cursor = 0;      // sequence: end of what was appended
  float lastAdded = 0;   // sequence: start of the last thing added, for Join
  float playhead = kBeforeStart;

  /// Seconds this record spans in its sequence: delay and all loops.
  float Span() const { return delay + duration * static_cast<float>(loops < 1 ? 1 : loops); }
};

class TweenPool {
 public:
  /// A fresh live record and its index; grows by a chunk only when no freed record is left.
  static std::uint32_t Acquire();
  /// The record at `index` (valid index only).
  static TweenRecord& At(std::uint32_t index) { return chunks_[index >> kChunkBits][index & kChunkMask]; }
  /// The live record behind `id`, or nullptr for a stale or empty handle.
  static TweenRecord* Find(TweenId id);
  /// Marks a record dead: its handles go stale at once; it is recycled at the next Compact.
  static void Release(std::uint32_t index);
  /// Returns dead records to the free list (never during a step).
  static void Compact();
  /// Indices of live records (and of dead ones not yet compacted), in creation order.
  static const std::vector<std::uint32_t>& Active() { return active_; }
  static bool Stepping() { return stepping_; }
  static void SetStepping(bool stepping) { stepping_ = stepping; }
  /// Drops every record without callbacks (fresh state for a new game or test); keeps the memory.
  static void Reset();

 private:
  static constexpr std::uint32_t kChunkBits = 8;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr std::uint32_t kChunkMask = kChunkSize - 1;

  static inline std::vector<std::unique_ptr<TweenRecord[]>> chunks_;
  static inline std::vector<std::uint32_t> free_;
  static inline std::vector<std::uint32_t> active_;
  static inline std::size_t dead_ = 0;
  static inline bool stepping_ = false;
};

}  // namespace engine::tween_detail
