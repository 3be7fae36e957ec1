/*
 * Works out the camera and placement numbers of a song by laying table rows over the defaults of
 * StageFraming. Of walks the rows from top to bottom and, for each one that fits the song's id and
 * stage, copies the values the row sets into the result. Later rows overwrite earlier ones, so the
 * position of a row in the table matters. The result is built afresh on every call and shares no
 * state.
 */
#include "game/content/StageFraming.h"

#include <limits>
#include <string_view>

#include "game/content/SongRules.h"

namespace game {

namespace {

constexpr int kAnyId = 0;
constexpr int kLastId = std::numeric_limits<int>::max();

// The values a row sets; what it leaves empty keeps the value of the rows before it.
struct FramingPatch {
  // The rows below name these fields in designated initialisers, which must follow the order of
  // declaration. A new field also needs its own merge line in Of, or the rows that set it have no
  // effect.
  std::optional<float> cameraY = {}, orthographicSize = {}, fieldOfView = {}, cameraStartLocalX = {}, viewSize = {};
  std::optional<float> otherX = {}, selfX = {}, belongSelfX = {}, zoomPulseDepth = {}, opponentLocalY = {},
                       heroScale = {};
  // Plain flags have no unset state, so a row can switch one on but cannot switch it off again for
  // a later song.
  bool followsByHeight = false, selfXNeedsSideX = false;
  std::optional<engine::Vec3> stageLocal = {}, partnerWorld = {}, heroLocal = {}, partnerCueLocal = {};
};

struct FramingRow {
  int first = kAnyId;
  int last = kAnyId;
  std::string_view scene;
  FramingPatch patch;
};

constexpr engine::Vec3 kLifted{0, 1.2f, 0};
// Zero is a value here, not a gap: a row with kOrigin moves the stage root to the origin, while a
// row without stageLocal leaves the earlier value.
constexpr engine::Vec3 kOrigin{0, 0, 0};

// Among the song rows, wide ranges stand before the narrow ones that override them. Song 1110 on
// "scene44" first gets cameraY -3.2 from its stage, then fieldOfView 65, then cameraY -2.7 with
// the stage at the origin, and at last fieldOfView 100. With the 1110 row above the 1085 one, it
// would end at 65.
const FramingRow kRows[] = {
    // Stages first, then songs, so a song's row refines its stage's.
    {kAnyId, kAnyId, "scene7", {.cameraY = -2.8f}},
    {kAnyId, kAnyId, "scene8", {.cameraY = -1.58f, .orthographicSize = 7.6f, .viewSize = 7, .followsByHeight = true}},
    {kAnyId, kAnyId, "scene10", {.cameraY = -1.58f, .orthographicSize = 7.6f}},
    {kAnyId, kAnyId, "scene11", {.cameraY = -1.58f, .orthographicSize = 7.6f, .followsByHeight = true}},
    {kAnyId, kAnyId, "scene12", {.cameraY = -2.5f}},
    {kAnyId, kAnyId, "scene13", {.cameraY = -2.5f, .orthographicSize = 7}},
    {kAnyId, kAnyId, "scene14", {.cameraY = -1.58f, .orthographicSize = 7.6f}},
    {kAnyId, kAnyId, "scene15", {.cameraY = -3, .orthographicSize = 6.3f}},
    {kAnyId, kAnyId, "scene29", {.partnerWorld = engine::Vec3{0.41f, -3.6f, 0}}},
    {kAnyId, kAnyId, "scene36", {.cameraY = -2.5f, .otherX = 1, .selfX = -1}},
    {kAnyId, kAnyId, "scene37", {.cameraY = -2.5f, .otherX = -0.3f, .selfX = 1.2f}},
    {kAnyId, kAnyId, "scene38", {.cameraY = -2.9f}},
    {kAnyId, kAnyId, "scene40", {.cameraY = -3.5f}},
    {kAnyId, kAnyId, "scene44", {.cameraY = -3.2f}},
    {kAnyId, kAnyId, "scene45", {.cameraY = -3}},
    {kAnyId, kAnyId, "scene59", {.cameraY = -5}},
    {kAnyId, kAnyId, "scene147", {.otherX = 1, .selfX = -1}},
    {kAnyId, kAnyId, "scene148", {.otherX = 0, .selfX = 1.5f, .selfXNeedsSideX = true}},
    // first  last
    {1034, 1034, "", {.orthographicSize = 14}},
    {1083, 1083, "", {.fieldOfView = 65}},
    {1085, kLastId, "", {.fieldOfView = 65}},
    {1085, 1097, "", {.stageLocal = kLifted}},
    {1095, 1095, "", {.fieldOfView = 100, .opponentLocalY = -4}},
    {1098, 1098, "", {.fieldOfView = 100}},
    {1099, 1107, "", {.stageLocal = kLifted}},
    {1108, 1120, "", {.cameraY = -2.7f, .stageLocal = kOrigin}},
    {1110, 1111, "", {.fieldOfView = 100}},
    {1113, 1113, "", {.cameraStartLocalX = 4}},
    {1122, kLastId, "", {.cameraY = -2.7f, .stageLocal = kOrigin}},
    {1145, 1145, "", {.heroScale = 0.8f, .heroLocal = engine::Vec3{0, -4.7f, 0}}},
    {1161, 1161, "", {.partnerCueLocal = engine::Vec3{-1.55f, -0.55f, 0}}},
    {1176, 1176, "", {.fieldOfView = 100}},
    {1180, 1183, "", {.zoomPulseDepth = 0.3f}},
    {1196, 1196, "", {.fieldOfView = 100}},
    {1197, 1197, "", {.belongSelfX = 0.7f}},
};

template <class T>
void Take(const std::optional<T>& from, T& to) {
  if (from) to = *from;
}

// Serves fields that are optional in the result too, so "not set by any row" survives for the
// reader; the overload above serves fields with a default.
template <class T>
void Take(const std::optional<T>& from, std::optional<T>& to) {
  if (from) to = from;
}

}  // namespace

StageFraming StageFraming::Of(const SongData& song) {
  const int id = SongRules::NumericId(song.SongID);
  StageFraming f;
  for (const FramingRow& row : kRows) {
    // An unreadable id arrives as 0, below every range, so only stage rows can apply.
    if (row.first != kAnyId && (id < row.first || id > row.last)) continue;
    if (!row.scene.empty() && row.scene != song.SongScene) continue;
    const FramingPatch& p = row.patch;
    Take(p.cameraY, f.cameraY);
    Take(p.orthographicSize, f.orthographicSize);
    Take(p.fieldOfView, f.fieldOfView);
    Take(p.cameraStartLocalX, f.cameraStartLocalX);
    Take(p.viewSize, f.viewSize);
    Take(p.otherX, f.otherX);
    Take(p.selfX, f.selfX);
    Take(p.belongSelfX, f.belongSelfX);
    Take(p.zoomPulseDepth, f.zoomPulseDepth);
    Take(p.opponentLocalY, f.opponentLocalY);
    Take(p.heroScale, f.heroScale);
    Take(p.stageLocal, f.stageLocal);
    Take(p.partnerWorld, f.partnerWorld);
    Take(p.heroLocal, f.heroLocal);
    Take(p.partnerCueLocal, f.partnerCueLocal);
    f.followsByHeight = f.followsByHeight || p.followsByHeight;
    f.selfXNeedsSideX = f.selfXNeedsSideX || p.selfXNeedsSideX;
  }
  return f;
}

}  // namespace game
