// The edges of a player's judgement, each at the edge itself and one step to either side: the hit
// window around the note's time, the miss after it (both with and without a calibration offset),
// and the sight's distance that parts Perfect from Good.
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/game/play/NoteFixture.h"

namespace game::testing {
namespace {

constexpr float kReach = 10000;  // the note's time, ms
constexpr float kCalibrations[] = {0, 80, -30};

/// "Plus80", "Minus30", "0": a signed number as a test name can hold it.
std::string Signed(float value) {
  const int v = static_cast<int>(std::lround(value));
  return v > 0 ? "Plus" + std::to_string(v) : v < 0 ? "Minus" + std::to_string(-v) : "0";
}

/// A song time given as an offset from the note's time plus the calibration.
struct EdgeCase {
  float calibration;
  float offset;  // ms from Note_Reach + calibration
  bool judged;   // played (hit window) or missed (miss)
  double at() const { return kReach + calibration + offset; }
};

std::vector<EdgeCase> Cases(std::initializer_list<std::pair<float, bool>> offsets) {
  std::vector<EdgeCase> cases;
  for (float c : kCalibrations)
    for (const auto& [offset, judged] : offsets) cases.push_back({c, offset, judged});
  return cases;
}

std::string EdgeName(const ::testing::TestParamInfo<EdgeCase>& info) {
  return "Cal" + Signed(info.param.calibration) + "_At" + Signed(info.param.offset);
}

/// A player's tap at 10 000 ms on lane 1, spawned well before its window.
class PlayerEdge : public NoteScene, public ::testing::WithParamInterface<EdgeCase> {
 protected:
  NoteObj* Spawn(float zoneX) {
    BigBox::CaliBrateValue = GetParam().calibration;
    Chart({Tap(kReach, 1)});
    ZoneAt(0, zoneX);
    Frames(8000, 8100);
    return Spawned(0);
  }
};

// The head sits in the zone from its spawn; the first frame after that is at the case's time, so
// that frame alone decides whether the note is played.
using HitWindowEdge = PlayerEdge;

TEST_P(HitWindowEdge, PlaysOnlyStrictlyWithin50Ms) {
  NoteObj* note = Spawn(kLaneX[1]);
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(note->IsTrigger);
  Frame(GetParam().at());
  EXPECT_EQ(note->isDestorHead, GetParam().judged);
  EXPECT_EQ(PostLog::Count("NoteTrigger", 0), GetParam().judged ? 1 : 0) << PostLog::Dump();
  EXPECT_EQ(PostLog::Count("NoteMiss"), 0);
}
INSTANTIATE_TEST_SUITE_P(Edges, HitWindowEdge,
                         ::testing::ValuesIn(Cases({{-51, false}, {-50, false}, {-49, true}, {49, true},
                                                    {50, false}, {51, false}})),
                         EdgeName);

// The sight rests between its lanes, so the note is never played; frames run up to 90 ms past its
// time, then one frame at the case's time.
using MissEdge = PlayerEdge;

TEST_P(MissEdge, MissesOnlyOnceStrictlyPast100Ms) {
  ASSERT_NE(Spawn(-2.05f), nullptr);
  Frames(8100, GetParam().at() - 10);
  ASSERT_EQ(PostLog::Count("NoteMiss"), 0) << PostLog::Dump();
  Frame(GetParam().at());
  EXPECT_EQ(PostLog::Count("NoteMiss", 0), GetParam().judged ? 1 : 0) << PostLog::Dump();
  EXPECT_EQ(PostLog::Count("Short_Note_Down_Btn_Up"), GetParam().judged ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Edges, MissEdge, ::testing::ValuesIn(Cases({{99, false}, {100, false}, {101, true}})),
                         EdgeName);

/// Where the zone stands against 0.3 units from the note.
enum class Reach { At, JustInside, JustOutside };

/// A note on a lane moved to `noteX` and the side's zone at `zoneX`: the distance the note measures
/// is exactly 0.3, or off it by the smallest step of the zone's position.
struct GradeCase {
  const char* name;
  int lane;
  float noteX, zoneX;
  Reach reach;
};

const GradeCase kGradeCases[] = {
    {"RightAt0p3", 2, 0.5f, 0.8f, Reach::At},
    {"RightJustInside", 2, 0.5f, std::nextafter(0.8f, 0.0f), Reach::JustInside},
    {"RightJustOutside", 2, 0.5f, std::nextafter(0.8f, 1.0f), Reach::JustOutside},
    {"LeftAt0p3", 1, 1.0f, 0.7f, Reach::At},
    {"LeftJustInside", 1, 1.0f, std::nextafter(0.7f, 1.0f), Reach::JustInside},
    {"LeftJustOutside", 1, 1.0f, std::nextafter(0.7f, 0.0f), Reach::JustOutside},
};

class GradeEdge : public NoteScene, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GradeEdge, PerfectOnlyStrictlyWithin0p3) {
  const GradeCase c = GetParam();
  engine::Transform* anchor = spawner->NoteBtnPos[static_cast<std::size_t>(c.lane)];
  anchor->localPosition = {c.noteX, anchor->localPosition.y, 0};
  Chart({Tap(kReach, c.lane)});
  ZoneAt(c.lane < 2 ? 0 : 1, c.zoneX);
  Frames(8000, 8100);
  NoteObj* note = Spawned(0);
  ASSERT_NE(note, nullptr);
  const float distance = std::fabs(c.zoneX - note->transform()->position().x);
  switch (c.reach) {
    case Reach::At: ASSERT_EQ(distance, 0.3f); break;
    case Reach::JustInside: ASSERT_LT(distance, 0.3f); break;
    case Reach::JustOutside: ASSERT_GT(distance, 0.3f); break;
  }
  const bool perfect = c.reach == Reach::JustInside;
  Frame(kReach);
  ASSERT_TRUE(note->isDestorHead) << PostLog::Dump();
  Frame(kReach + 16);
  EXPECT_EQ(PostLog::Count("NotePerfect", 0), perfect ? 1 : 0);
  EXPECT_EQ(PostLog::Count("NoteCool", 0), perfect ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(Edges, GradeEdge, ::testing::ValuesIn(kGradeCases),
                         [](const ::testing::TestParamInfo<GradeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace game::testing
