#pragma once
// Where start-up and frames spend their time, for the start-up benchmark. When the environment
// names a file in VANTU_FRAME_TRACE, every frame, every span marked in the code and every mark is
// written there as one line, stamped in nanoseconds of the system's monotonic clock (the clock
// std::chrono::steady_clock reads), so another process can set them against its own readings:
//   F <frame> <begin> <end>              a frame (Engine::Step)
//   S <frame> <name> <begin> <end> [detail]  a span; <frame> is the frame it fell in, or the next
//   M <frame> <name> <at> [detail]       a moment ("present", "scene")
// Phases of a frame longer than 1 ms are written as spans named "phase:<Phase>". Without the
// variable nothing is written and a span costs one test.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class FrameTrace {
 public:
  /// True when the trace is being written.
  static bool enabled();
  /// Now on the trace's clock, ns.
  static int64_t Now();

  /// Engine::Step's frame bounds.
  static void BeginFrame();
  static void EndFrame();
  /// Writes a moment.
  static void Mark(std::string_view name, std::string_view detail = {});
  /// Writes a span that began at `begin` (Now()) and ends now; phases shorter than 1 ms are dropped.
  static void Span(std::string_view name, int64_t begin, std::string_view detail = {});
};

/// Times the scope it lives in as one span of the trace; the detail is copied (only while tracing).
class TraceSpan {
 public:
  explicit TraceSpan(std::string_view name, std::string_view detail = {})
      : name_(name), begin_(FrameTrace::enabled() ? FrameTrace::Now() : 0) {
    if (begin_ != 0) detail_ = detail;
  }
  ~TraceSpan() {
    if (begin_ != 0) FrameTrace::Span(name_, begin_, detail_);
  }
  TraceSpan(const TraceSpan&) = delete;
  TraceSpan& operator=(const TraceSpan&) = delete;

 private:
  std::string_view name_;
  std::string detail_;
  int64_t begin_;
};

}  // namespace engine
