#pragma once
// One observer of every post on every bus, for traces of a run. Null (no observer) by default.
#include <string_view>

namespace game {

class NoteObj;
class GameDataUI;
struct SongData;

/// The value that travelled with a post.
struct EventTraceValue {
  enum class Kind { None, Number, Integer, Note, Results, Song };
  Kind kind = Kind::None;
  double number = 0;                  ///< Kind::Number: the float posted
  long long integer = 0;              ///< Kind::Integer: the int posted
  const NoteObj* note = nullptr;      ///< Kind::Note: the note (its Index is the traced value)
  const GameDataUI* results = nullptr;  ///< Kind::Results: the results record (its Score_num)
  std::string_view songId;            ///< Kind::Song: the song's id
};

/// Called at the start of every post, whether or not anything listens; the pointers and text live
/// for the duration of the call only.
using EventTraceHook = void (*)(std::string_view enumName, std::string_view member, const EventTraceValue& value);

class EventTrace {
 public:
  /// Installs the observer (null removes it); a reset removes it too.
  static void SetHook(EventTraceHook hook) { hook_ = hook; }
  static EventTraceHook Hook() { return hook_; }

 private:
  static inline EventTraceHook hook_ = nullptr;
};

}  // namespace game
