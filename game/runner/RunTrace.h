#pragma once
// The trace of a run: one line per post on any bus, "<song ms> <frame ms> <Enum>.<Member>[ <value>]"
// in whole milliseconds. The value is the note's Index for note events, the number with three
// decimals for float events, the integer for int events, the song id for song events and
// Score_num for the results record. Writing a line allocates nothing once the outputs have grown.
#include <cstdio>
#include <string>

namespace game {

class RunTrace {
 public:
  /// Reads the song clock in ms.
  using SongClock = double (*)();

  /// Installs the bus's trace hook; lines go to `file` and/or are appended to `lines` (either may
  /// be null; both are the caller's and must outlive End). Replaces an earlier trace.
  static void Begin(SongClock songClock, std::FILE* file, std::string* lines);
  /// Removes the hook and flushes the file.
  static void End();
  static bool active() { return active_; }
  /// Lines written since Begin.
  static long long lineCount() { return count_; }

 private:
  static inline SongClock clock_ = nullptr;
  static inline std::FILE* file_ = nullptr;
  static inline std::string* lines_ = nullptr;
  static inline long long count_ = 0;
  static inline bool active_ = false;
  friend struct RunTraceAccess;
};

}  // namespace game
