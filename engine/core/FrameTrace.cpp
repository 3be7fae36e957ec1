/*
 * Writes one text line for each frame, mark and kept span to a trace file, or returns early when
 * there is none. The single TraceFile is made on first use and its file pointer then stays fixed,
 * so it is tested without the lock. The frame counter and inFrame change under the lock, because
 * spans ending on worker threads read them too.
 */
#include "engine/core/FrameTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

struct TraceFile {
  std::FILE* file = nullptr;
  int64_t frame = 0;  // frames begun so far
  bool inFrame = false;
  int64_t frameBegin = 0;
  std::mutex lock;  // spans may end on worker threads (decodes)
};

TraceFile& Trace() {
  static TraceFile* trace = [] {
    auto* made = new TraceFile();  // kept past static destruction: late spans still find it
    // Read once: an unset or empty variable, or a failed open, leaves file null and tracing off
    // for the whole run.
    if (const char* path = std::getenv("VANTU_FRAME_TRACE"); path != nullptr && *path != '\0') {
      made->file = std::fopen(path, "w");
      if (made->file != nullptr) std::setvbuf(made->file, nullptr, _IOFBF, 1 << 16);
    }
    return made;
  }();
  return *trace;
}

void WriteDetail(std::FILE* file, std::string_view detail) {
  if (detail.empty()) return;
  std::fputc(' ', file);
  std::fwrite(detail.data(), 1, detail.size(), file);
}

}  // namespace

bool FrameTrace::enabled() { return Trace().file != nullptr; }

int64_t FrameTrace::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FrameTrace::BeginFrame() {
  TraceFile& t = Trace();
  if (t.file == nullptr) return;
  const std::lock_guard guard(t.lock);
  t.frameBegin = Now();
  t.inFrame = true;
}

void FrameTrace::EndFrame() {
  TraceFile& t = Trace();
  if (t.file == nullptr) return;
  const std::lock_guard guard(t.lock);
  std::fprintf(t.file, "F %lld %lld %lld\n", static_cast<long long>(t.frame), static_cast<long long>(t.frameBegin),
               static_cast<long long>(Now()));
  // Counted up at the end, so a line written between frames carries the number of the coming one.
  ++t.frame;
  t.inFrame = false;
  std::fflush(t.file);  // a reader may stop the process at any frame
}

void FrameTrace::Mark(std::string_view name, std::string_view detail) {
  TraceFile& t = Trace();
  if (t.file == nullptr) return;
  const std::lock_guard guard(t.lock);
  std::fprintf(t.file, "M %lld %.*s %lld", static_cast<long long>(t.frame), static_cast<int>(name.size()), name.data(),
               static_cast<long long>(Now()));
  WriteDetail(t.file, detail);
  std::fputc('\n', t.file);
  // Outside a frame the next EndFrame flush may be far off, so the line goes out at once.
  if (!t.inFrame) std::fflush(t.file);
}

void FrameTrace::Span(std::string_view name, int64_t begin, std::string_view detail) {
  TraceFile& t = Trace();
  if (t.file == nullptr) return;
  // Taken before the lock, so waiting for another thread does not lengthen the span.
  const int64_t end = Now();
  // The limit is in nanoseconds: a phase of 999,999 is dropped, one of exactly 1,000,000 is
  // written.
  if (name.starts_with("phase:") && end - begin < 1'000'000) return;
  const std::lock_guard guard(t.lock);
  std::fprintf(t.file, "S %lld %.*s %lld %lld", static_cast<long long>(t.frame), static_cast<int>(name.size()),
               name.data(), static_cast<long long>(begin), static_cast<long long>(end));
  WriteDetail(t.file, detail);
  std::fputc('\n', t.file);
  if (!t.inFrame) std::fflush(t.file);
}

}  // namespace engine
