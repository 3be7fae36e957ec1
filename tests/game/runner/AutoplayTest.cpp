// The autoplay bot's plan: each sight reaches its note's lane ahead of time, stays through the
// grade and a kept hold, and stands aside from shadow notes.
#include <gtest/gtest.h>

#include <map>

#include "game/runner/Autoplay.h"

namespace game {
namespace {

NoteData Note(float reach, int lane, float hold = 0, bool player = true, bool shadow = false) {
  NoteData n;
  n.Note_Reach = reach;
  n.Note_Type = lane;
  n.Note_Continued = hold;
  n.Note_Who = player;
  n.ShadowNote = shadow;
  return n;
}

std::map<int, NoteData> Chart(std::initializer_list<NoteData> notes) {
  std::map<int, NoteData> chart;
  int i = 0;
  for (NoteData n : notes) {
    n.Index = i;
    chart[i++] = n;
  }
  return chart;
}

struct Move {
  double ms;
  InputAction::Side side;
  float x;
};

void ExpectMoves(const InputScript& script, std::initializer_list<Move> expected) {
  ASSERT_EQ(script.actions().size(), expected.size());
  std::size_t i = 0;
  for (const Move& m : expected) {
    const InputAction& a = script.actions()[i++];
    EXPECT_EQ(a.verb, InputAction::Verb::Move);
    EXPECT_DOUBLE_EQ(a.songMs, m.ms) << "move " << i;
    EXPECT_EQ(a.side, m.side) << "move " << i;
    EXPECT_FLOAT_EQ(a.x, m.x) << "move " << i;
  }
}

constexpr auto L = InputAction::Side::Left;
constexpr auto R = InputAction::Side::Right;

TEST(Autoplay, MovesEachSightToItsNextLaneAsSoonAsTheLastGradeIsDone) {
  const auto chart = Chart({Note(1000, 0), Note(1100, 3), Note(1200, 1), Note(1250, 1), Note(5000, 0),
                            Note(6000, 2, 0, false)});  // the opponent's note needs no move
  ExpectMoves(Autoplay::ScriptFor(chart, 0), {
                                                 {0, L, -285},  // free from the start
                                                 {0, R, 290},
                                                 {1060, L, -130},  // once the first note's grade is done
                                                 {1310, L, -285},  // the same lane twice needs no move
                                             });
}

TEST(Autoplay, KeepsAHoldUntilItsEndOrUntilTheNextNoteMustBeReached) {
  const auto chart = Chart({Note(1000, 0, 500), Note(3000, 1), Note(4000, 1, 2000), Note(4500, 0)});
  ExpectMoves(Autoplay::ScriptFor(chart, 0), {
                                                 {0, L, -285},
                                                 {1500, L, -130},  // at the end of the hold
                                                 {4250, L, -285},  // the hold is let go in time for the next note
                                             });
}

TEST(Autoplay, StandsAsideFromShadowNotesAndFollowsTheCalibration) {
  const auto chart = Chart({Note(1000, 2), Note(2000, 2, 0, true, true), Note(3000, 2)});
  ExpectMoves(Autoplay::ScriptFor(chart, 80), {
                                                  {0, R, 130},
                                                  {1140, R, 210},  // to rest while the shadow note passes
                                                  {2140, R, 130},
                                              });
}

}  // namespace
}  // namespace game
