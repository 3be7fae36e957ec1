// The offset proposed from taps against the calibration beat: the median of each tap's distance to
// its nearest beat, whatever the jitter, a few stray taps and the clip's loop point.
#include <gtest/gtest.h>

#include <array>

#include "game/ui/TapCalibration.h"

namespace game::test {
namespace {

// A hand's spread around the beat it means, in ms (taps 5 and 11 go astray).
constexpr std::array<double, 16> kJitter = {-9, 6, 2, -14, 11, 0, 8, -6, 15, -1, -11, 0, 1, -2, 0, 13};

TEST(TapCalibration, TheMedianOfTheTapsIsTheirOffsetDespiteJitterAndStrayTaps) {
  for (const double offset : {0.0, 37.0, -58.0, 120.0, -140.0}) {
    SCOPED_TRACE(offset);
    TapCalibration taps;
    for (int k = 0; k < 16; ++k) {
      // Beats across the whole clip, the loop point included (a late tap on the last beat of the
      // loop lands near 8 s, an early one on the first near 0).
      const double beat = (k * 3 % 16) * TapCalibration::kBeatSeconds;
      double at = beat + (offset + kJitter[static_cast<std::size_t>(k)]) / 1000;
      if (k == 5) at = beat + 0.21;  // two stray taps, far off the others
      if (k == 11) at = beat - 0.19;
      if (at < 0) at += TapCalibration::kClipSeconds;
      taps.Tap(at);
    }
    ASSERT_TRUE(taps.HasProposal());
    EXPECT_NEAR(taps.Proposal(), offset, 3);
  }
}

TEST(TapCalibration, AProposalNeedsEightTapsAndFollowsTheLatestOnes) {
  TapCalibration taps;
  for (int k = 0; k < TapCalibration::kNeeded - 1; ++k) taps.Tap(k * 0.5 + 0.1);
  EXPECT_FALSE(taps.HasProposal());
  EXPECT_EQ(taps.Proposal(), 0);
  taps.Tap(4.1);
  ASSERT_TRUE(taps.HasProposal());
  EXPECT_EQ(taps.Proposal(), 100);
  // A player who settles in: once the latest taps are all near −20 ms, the early ones are gone.
  for (int k = 0; k < TapCalibration::kKept; ++k) taps.Tap(k * 0.5 + 0.48);
  EXPECT_EQ(taps.Proposal(), -20);
  taps.Clear();
  EXPECT_FALSE(taps.HasProposal());
}

TEST(TapCalibration, TheProposalStaysWithinTwoHundredMilliseconds) {
  for (const double offset : {230.0, -230.0}) {
    TapCalibration taps;
    for (int k = 1; k <= 8; ++k) taps.Tap(k * 0.5 + offset / 1000);
    EXPECT_EQ(taps.Proposal(), offset > 0 ? 200 : -200) << offset;
  }
}

}  // namespace
}  // namespace game::test
