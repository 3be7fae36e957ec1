#pragma once
// Timed routines: C++20 coroutines owned by a component (or by nobody), resumed once per frame by
// the frame loop. Inside a routine: co_await Wait(s), WaitRealtime(s), NextFrame(), Until(pred),
// EndOfFrame(), or another Routine (it runs nested and the caller goes on when it finishes).
// Coroutine frames come from a pool (free lists by size), so once warm, starting a routine allocates
// nothing. Main thread only.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace engine {

class Component;
struct RoutineRecord;

/// Names a started routine; a finished or stopped routine's handle tests not running.
struct RoutineHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// The return type of a routine. It does nothing until started (Component::StartRoutine or
/// Routines::Start); a Routine that is never started frees its frame when it goes out of scope.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
  };
  struct promise_type {
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    /// Failures are values in this engine; an exception escaping a routine is a bug and aborts.
    void unhandled_exception() const noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    RoutineRecord* record = nullptr;   // the started routine this frame runs inside
    Handle continuation;                // the routine awaiting this one, when nested
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Awaiting a routine runs it inside the caller until it finishes.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

  /// Gives up the frame (used by the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Scaled, Realtime, Until, EndOfFrame };

/// Common base of the awaitables: each suspends the routine and records what it waits for.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  bool (*test)(const void*) = nullptr;
  const void* context = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle waiting) noexcept;
  void await_resume() const noexcept {}
};

/// Resumes at the first frame after `seconds` of scaled time have passed (never the same frame;
/// frozen while the time scale is 0). Wait(0) resumes on the next frame.
inline WaitAwaiter Wait(float seconds) { return {WaitKind::Scaled, seconds}; }
/// Like Wait, on unscaled time (runs through a pause).
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitKind::Realtime, seconds}; }
/// Resumes on the next frame.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
/// Resumes at the end of the current frame, after rendering.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame}; }

/// Resumes on the first later frame on which `predicate()` is true; tested once per frame.
template <class F>
struct UntilAwaiter : WaitAwaiter {
  F predicate;
  explicit UntilAwaiter(F f) : WaitAwaiter{WaitKind::Until}, predicate(std::move(f)) {}
  void await_suspend(Routine::Handle waiting) noexcept {
    test = [](const void* p) { return static_cast<bool>((*static_cast<const F*>(p))()); };
    context = &predicate;
    WaitAwaiter::await_suspend(waiting);
  }
};
template <class F>
UntilAwaiter<F> Until(F predicate) {
  return UntilAwaiter<F>(std::move(predicate));
}

/// The scheduler of started routines.
class Routines {
 public:
  /// Starts `routine` for `owner` (nullptr: owned by nobody) and runs it up to its first wait.
  /// Returns a none handle if it finished at once, or if the owner is dead or not active and
  /// enabled (the routine is then dropped with a warning).
  static RoutineHandle Start(Component* owner, Routine routine);
  /// Stops a routine: its frame is freed (locals destroyed) and nothing more of it runs. A routine
  /// that stops itself is freed as soon as it suspends. Stale handles are ignored.
  static void Stop(RoutineHandle handle);
  /// Stops every routine owned by `owner`.
  static void StopAll(const Component* owner);
  static bool IsRunning(RoutineHandle handle);
  /// Number of started routines not yet finished.
  static std::size_t ActiveCount();

  /// Frame loop: resumes routines whose wait is over (after Update).
  static void RunFramePass();
  /// Frame loop: resumes routines waiting for the end of the frame (after rendering).
  static void RunEndOfFramePass();
  /// Stops every routine (engine reset and shutdown).
  static void StopEverything();
};

}  // namespace engine
