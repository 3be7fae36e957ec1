// The progress bar's star marks at their edges: the share of the song played exactly at each mark
// earns no more than below it, and a millisecond past the mark earns its star.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/play/DisplayFixture.h"

namespace game {
namespace {

using displaytest::HudScreen;

constexpr double kClipSeconds = 100;
/// The marks' shares of the song, and the stars earned past each.
constexpr double kMarks[] = {0.32, 0.65, 0.98};

struct StarCase {
  int mark;       // 0..2: V1..V3
  int deltaMs;    // song time relative to the mark
  int stars;      // stars earned there
  double seconds() const { return kMarks[mark] * kClipSeconds + deltaMs / 1000.0; }
};

std::vector<StarCase> Cases() {
  std::vector<StarCase> cases;
  for (int mark = 0; mark < 3; ++mark)
    for (int delta : {-1, 0, 1}) cases.push_back({mark, delta, delta > 0 ? mark + 1 : mark});
  return cases;
}

std::string CaseName(const testing::TestParamInfo<StarCase>& info) {
  static const char* kDelta[] = {"Under", "At", "Over"};
  return "V" + std::to_string(info.param.mark + 1) + "_" + kDelta[info.param.deltaMs + 1];
}

class StarMark : public testing::TestWithParam<StarCase> {};

// A fresh run jumps straight to the case's time, so only that frame's share counts.
TEST_P(StarMark, IsEarnedOnlyStrictlyPastItsShareOfTheSong) {
  const StarCase c = GetParam();
  HudScreen hud(kClipSeconds);
  hud.ToGame("1002");
  hud.At(c.seconds());
  const float fill = displaytest::Get(hud.display->SongValue)->fillAmount;
  if (c.deltaMs == 0) {
    ASSERT_EQ(fill, static_cast<float>(kMarks[c.mark]));
  } else {
    ASSERT_EQ(fill > static_cast<float>(kMarks[c.mark]), c.deltaMs > 0) << fill;
  }
  EXPECT_EQ(hud.display->stars, c.stars);
  engine::Transform* mark = displaytest::Get(hud.display->V[static_cast<std::size_t>(c.mark)])->transform();
  EXPECT_EQ(displaytest::Must(mark->Find("complete"))->gameObject()->activeSelf(), c.deltaMs > 0);
  EXPECT_EQ(displaytest::Must(mark->Find("incomplete"))->gameObject()->activeSelf(), c.deltaMs <= 0);
  hud.display->OverGameBtn();
  EXPECT_EQ(hud.record.stars, c.stars);
}
INSTANTIATE_TEST_SUITE_P(Edges, StarMark, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace game
