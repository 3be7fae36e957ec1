#pragma once
// The bot of `--autoplay`: a script of sight moves, planned from the chart, that moves each sight
// to its next note's lane as soon as the last note of its side is graded (or its hold is done, but
// early enough for the next note), and steps aside from shadow notes.
#include <map>

#include "game/core/NoteData.h"
#include "game/runner/InputScript.h"

namespace game {

/// Where the sights stand: canvas x of each lane's end of the sight ranges, and of each sight at rest.
struct SightLayout {
  float laneX[4] = {-285, -130, 130, 290};
  float restX[2] = {-207, 210};  ///< left, right
};

class Autoplay {
 public:
  /// How long before a note's time (ms) a sight keeping a hold leaves for the next lane at the latest.
  static constexpr double kLeadMs = 250;
  /// How long after a note's time (ms) its sight stays, so the grade of the frame after the play
  /// sees the sight on the note.
  static constexpr double kSettleMs = 60;

  /// The moves that play every player note of `chart` (keyed by index, in time order) with the
  /// calibration offset `calibrationMs`.
  static InputScript ScriptFor(const std::map<int, NoteData>& chart, double calibrationMs,
                               const SightLayout& layout = {});
};

}  // namespace game
