#pragma once
// Plays the song-specific stage scripts (StoryScript) on the stage director: finds each step's
// object among the director's bound objects and the stage's children, and lays the steps on one
// timeline per script row (a tween sequence owned by the director), the steps at the event's own
// moment done at once. A step whose object, controller or picture the stage lacks logs a warning
// naming the song, the event and the missing part, and the others go on.
#include <string_view>

namespace game {

class BGManager;
struct StoryScript;

class StoryPlayer {
 public:
  /// Plays every script row of `event` that accepts `first` and `second`; false when no row
  /// names the event.
  static bool Play(BGManager& director, std::string_view event, std::string_view first, std::string_view second);

 private:
  /// Plays one script row with the event row's two values.
  static void PlayRow(BGManager& director, const StoryScript& script, std::string_view first, std::string_view second);
};

}  // namespace game
