/*
 * Turns bus posts into text lines through a single hook, with all state static, so one trace runs
 * at a time. Begin stores the clock and outputs and then installs the hook; each post is formatted
 * in a stack buffer and goes to whichever outputs are set. End takes the hook out and forgets the
 * outputs, but leaves the line count readable.
 */
#include "game/runner/RunTrace.h"

#include <cinttypes>
#include <cmath>

#include "engine/core/Time.h"
#include "game/core/EventTrace.h"
#include "game/play/GameDataUI.h"
#include "game/play/NoteObj.h"

namespace game {

struct RunTraceAccess {
  static void Write(std::string_view enumName, std::string_view member, const EventTraceValue& value) {
    // Floor rather than a plain cast, so times before zero round down too: -0.5 gives -1, not 0.
    const long long songMs = RunTrace::clock_ ? static_cast<long long>(std::floor(RunTrace::clock_())) : 0;
    // Unscaled time keeps advancing while a pause holds the time scale at 0.
    const long long frameMs = static_cast<long long>(std::floor(engine::Time::unscaledTimeAsDouble() * 1000));
    char line[256];
    int n = std::snprintf(line, sizeof line, "%lld %lld %.*s.%.*s", songMs, frameMs, static_cast<int>(enumName.size()),
                          enumName.data(), static_cast<int>(member.size()), member.data());
    const auto room = [&] { return sizeof line - static_cast<std::size_t>(n); };
    switch (value.kind) {
      case EventTraceValue::Kind::None:
        break;
      case EventTraceValue::Kind::Number:
        n += std::snprintf(line + n, room(), " %.3f", value.number);
        break;
      case EventTraceValue::Kind::Integer:
        n += std::snprintf(line + n, room(), " %lld", value.integer);
        break;
      case EventTraceValue::Kind::Note:
        // -1 marks a post without a note, as 0 could be an Index.
        n += std::snprintf(line + n, room(), " %d", value.note ? static_cast<int>(value.note->Index) : -1);
        break;
      case EventTraceValue::Kind::Results:
        n += std::snprintf(line + n, room(), " %d", value.results ? static_cast<int>(value.results->Score_num) : 0);
        break;
      case EventTraceValue::Kind::Song:
        n += std::snprintf(line + n, room(), " %.*s", static_cast<int>(value.songId.size()), value.songId.data());
        break;
    }
    if (n < 0) return;
    // snprintf returns the length it wanted, not what it stored. A wanted 300 becomes 254, the
    // newline lands at 254 and 255 bytes go out, so a cut line still ends properly.
    if (static_cast<std::size_t>(n) >= sizeof line - 1) n = static_cast<int>(sizeof line - 2);
    line[n++] = '\n';
    if (RunTrace::file_) std::fwrite(line, 1, static_cast<std::size_t>(n), RunTrace::file_);
    if (RunTrace::lines_) RunTrace::lines_->append(line, static_cast<std::size_t>(n));
    ++RunTrace::count_;
  }
};

void RunTrace::Begin(SongClock songClock, std::FILE* file, std::string* lines) {
  // Flushes an earlier trace's file before its pointer is replaced.
  End();
  clock_ = songClock;
  file_ = file;
  lines_ = lines;
  count_ = 0;
  active_ = true;
  EventTrace::SetHook(&RunTraceAccess::Write);
}

void RunTrace::End() {
  if (!active_) return;
  // A hook that someone else installed since Begin is left in place.
  if (EventTrace::Hook() == &RunTraceAccess::Write) EventTrace::SetHook(nullptr);
  if (file_) std::fflush(file_);
  clock_ = nullptr;
  file_ = nullptr;
  lines_ = nullptr;
  active_ = false;
}

}  // namespace game
