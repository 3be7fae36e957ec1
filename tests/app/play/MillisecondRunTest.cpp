// Runs at a thousand frames a second, where the song clock moves one millisecond a frame: the
// edges of the hit window and of the miss show to the millisecond on the real play screen, with
// the calibration read from the saved settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "game/flow/SoundManager.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "tests/app/play/CalibrationName.h"
#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

/// How far from its time plus the calibration (ms) each player note was played or missed, by index.
struct Judged {
  std::map<int, double> played, missed;
};

class MillisecondRun : public PlayRun, public testing::WithParamInterface<int> {
 protected:
  /// Runs song 1002 at 1000 frames a second until `notes` player notes are judged.
  Judged Run(bool autoplay, std::size_t notes) {
    SavePrefs({{"caliBrateValue", GetParam()}, {"hp", 999}});
    PlayOptions o = Options("1002", autoplay);
    o.fps = 1000;
    Start(o);
    Judged judged;
    EXPECT_TRUE(StepUntil(
        [&] {
          const double t = SoundManager::SongTimeMs();
          for (const NoteObj* n : NoteEntrance::NoteList) {
            if (!n->OutPool || !n->Note_Who || n->ShadowNote) continue;
            const double offset = t - (n->Note_Reach + GetParam());
            if (n->isDestorHead) judged.played.try_emplace(n->Index, offset);
            else if (n->OnceExit) judged.missed.try_emplace(n->Index, offset);
          }
          return judged.played.size() + judged.missed.size() >= notes;
        },
        200000));
    return judged;
  }
};

// A sight waiting on its lane plays the note on the first frame less than 50 ms before its time.
TEST_P(MillisecondRun, AWaitingSightPlaysTheNote49MsEarly) {
  const Judged judged = Run(true, 12);
  EXPECT_TRUE(judged.missed.empty());
  double earliest = 1e9;
  for (const auto& [index, offset] : judged.played) {
    EXPECT_GT(offset, -49.5) << index;
    earliest = std::min(earliest, offset);
  }
  EXPECT_NEAR(earliest, -49, 0.5);
}

// A resting sight plays nothing: each note is missed on the first frame more than 100 ms after its time.
TEST_P(MillisecondRun, AnUnplayedNoteIsMissed101MsLate) {
  const Judged judged = Run(false, 12);
  EXPECT_TRUE(judged.played.empty());
  ASSERT_EQ(judged.missed.size(), 12u);
  for (const auto& [index, offset] : judged.missed) EXPECT_NEAR(offset, 101, 0.5) << index;
}

INSTANTIATE_TEST_SUITE_P(Calibration, MillisecondRun, testing::Values(0, 80), CalibrationName);

}  // namespace
}  // namespace game::test
