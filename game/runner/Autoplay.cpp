#include "game/runner/Autoplay.h"

#include <algorithm>
#include <vector>

namespace game {
namespace {

struct SidePlan {
  int lane = -1;           // lane the sight stands on, -1 at rest
  double freeAt = 0;       // earliest time of the next move (the last note's grade is done)
  double holdUntil = 0;    // end of the hold the sight is keeping, if any
};

}  // namespace

InputScript Autoplay::ScriptFor(const std::map<int, NoteData>& chart, double calibrationMs, const SightLayout& layout) {
  std::vector<InputAction> moves;
  SidePlan plans[2];
  for (const auto& [index, note] : chart) {
    if (!note.Note_Who || note.Note_Type < 0 || note.Note_Type > 3) continue;
    const int side = note.Note_Type < 2 ? 0 : 1;
    SidePlan& plan = plans[side];
    const double due = note.Note_Reach + calibrationMs;
    auto moveTo = [&](int lane, double at) {
      InputAction move;
      move.songMs = std::max(0.0, at);
      move.verb = InputAction::Verb::Move;
      move.side = side == 0 ? InputAction::Side::Left : InputAction::Side::Right;
      move.x = lane < 0 ? layout.restX[side] : layout.laneX[lane];
      moves.push_back(move);
      plan.lane = lane;
    };
    // Leave once the last grade is done; a kept hold holds the sight until it ends or kLeadMs ahead.
    const double leaveAt = std::max(plan.freeAt, std::min(due - kLeadMs, plan.holdUntil));
    if (note.ShadowNote) {
      // A played shadow note counts as a miss: stand aside while it passes.
      if (plan.lane == note.Note_Type) {
        moveTo(-1, leaveAt);
        plan.freeAt = due + kSettleMs;
        plan.holdUntil = plan.freeAt;
      }
      continue;
    }
    if (plan.lane != note.Note_Type) moveTo(note.Note_Type, leaveAt);
    plan.freeAt = due + kSettleMs;
    plan.holdUntil = std::max(plan.freeAt, due + note.Note_Continued);
  }
  std::stable_sort(moves.begin(), moves.end(),
                   [](const InputAction& a, const InputAction& b) { return a.songMs < b.songMs; });
  return InputScript(std::move(moves));
}

}  // namespace game
