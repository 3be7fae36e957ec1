#pragma once
// The song-specific stage scripts as data: each row names an event, the values of the row it
// accepts (its first value `thingname` and second `targetname`) and the steps it plays. Every row
// that accepts an event row plays, in table order, each on its own timeline; a row may also ask
// whether a stage child is there (the scripts' presence tests, silent either way).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/stage/StoryStep.h"

namespace game {

/// Which values of an event row a script row accepts: any, one of up to three, or any but one.
struct StoryMatch {
  enum class Kind : std::uint8_t { Any, Is, IsNot };
  Kind kind = Kind::Any;
  std::array<std::string_view, 3> values{};
  int count = 0;

  bool Accepts(std::string_view value) const;
};

inline constexpr StoryMatch kAnyValue{};
constexpr StoryMatch Is(std::string_view a) { return {StoryMatch::Kind::Is, {a, {}, {}}, 1}; }
constexpr StoryMatch Is(std::string_view a, std::string_view b) { return {StoryMatch::Kind::Is, {a, b, {}}, 2}; }
constexpr StoryMatch Is(std::string_view a, std::string_view b, std::string_view c) {
  return {StoryMatch::Kind::Is, {a, b, c}, 3};
}
constexpr StoryMatch IsNot(std::string_view a) { return {StoryMatch::Kind::IsNot, {a, {}, {}}, 1}; }

/// A script row plays only when the stage has (or lacks) a child.
enum class StoryPresence : std::uint8_t { None, Present, Absent };

struct StoryScript {
  std::string_view event;
  StoryMatch first = kAnyValue;   ///< the row's `thingname`
  StoryMatch second = kAnyValue;  ///< the row's `targetname`
  std::vector<StoryStep> steps{};
  StoryPresence presence = StoryPresence::None;
  StoryTarget presenceOf{};

  /// Every script row, in table order.
  static const std::vector<StoryScript>& Table();
};

}  // namespace game
