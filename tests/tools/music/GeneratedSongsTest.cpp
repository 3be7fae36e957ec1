// The built-in songs as the build generated them: the tracks fit the charts, and the charts follow
// the charting rules the game's camera, opponent and reader rely on. (Their sync with the music
// and their figures are the content check's, tools/music/check.cpp.)
#include "tests/tools/music/GeneratedContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace tools::music::test {
namespace {

// A song's folder name, its charts and the range its length must fall in. The charting test walks
// the charts from the back, so their order decides which one the others are compared with.
struct SongCase {
  const char* name;
  std::vector<const char*> charts;  // easiest first; the last has every note
  double minSeconds, maxSeconds;
};

const std::vector<SongCase> kSongs = {
    {"tutorial", {"tutorial-easy"}, 35, 45},
    {"daybreak", {"daybreak-easy", "daybreak", "daybreak-hard"}, 80, 150},
    {"neonrun", {"neonrun-easy", "neonrun", "neonrun-hard"}, 80, 150},
};

// Lets GoogleTest print the song's name as the parameter instead of the struct's raw bytes.
void PrintTo(const SongCase& song, std::ostream* out) { *out << song.name; }

std::filesystem::path SongDir(const SongCase& song) { return ResourceDir() / "Songs" / song.name; }

// The smallest gap allowed between two notes of one side, chosen by the chart name's ending. A
// name without a suffix, such as "daybreak", falls through to 250.
double ThinningGapMs(const std::string& chart) {
  if (chart.ends_with("-easy")) return 350;
  if (chart.ends_with("-hard")) return 150;
  return 250;
}

class GeneratedSong : public testing::TestWithParam<SongCase> {};

TEST_P(GeneratedSong, TracksAre48kHzOfOneLengthWithinTheSongLengths) {
  const SongCase& song = GetParam();
  const auto instrumental = DecodeOgg(SongDir(song) / "Instrumental.ogg");
  const auto vocals = DecodeOgg(SongDir(song) / "Vocals.ogg");
  ASSERT_TRUE(instrumental && vocals);
  EXPECT_EQ(instrumental->rate, 48000);
  EXPECT_EQ(vocals->rate, 48000);
  // Lengths are compared in frames, so even one extra sample in either track fails.
  EXPECT_EQ(instrumental->mono.size(), vocals->mono.size());
  EXPECT_GE(instrumental->Seconds(), song.minSeconds);
  EXPECT_LE(instrumental->Seconds(), song.maxSeconds);
  // The band plays: no second-long stretch of the instrumental is silent before the tail.
  const size_t second = 48000;
  // Looks at whole seconds and leaves out the end: in a track of 40.5 s the last window starts at
  // 37 s, so nothing from 38 s on is checked.
  for (size_t start = 0; start + 3 * second <= instrumental->mono.size(); start += second) {
    float loudest = 0;
    for (size_t i = start; i < start + second; ++i) loudest = std::max(loudest, std::fabs(instrumental->mono[i]));
    EXPECT_GT(loudest, 0.05f) << song.name << ": silent instrumental at " << start / second << " s";
  }
}

TEST_P(GeneratedSong, ChartsFollowTheChartingRules) {
  const SongCase& song = GetParam();
  const auto instrumental = DecodeOgg(SongDir(song) / "Instrumental.ogg");
  ASSERT_TRUE(instrumental);
  // Note times of the last chart in the list, which the reverse walk loads first. The easier
  // charts are checked against it.
  std::set<double> fullest;
  size_t previousCount = 0;
  for (auto name = song.charts.rbegin(); name != song.charts.rend(); ++name) {
    SCOPED_TRACE(*name);
    const auto chart = LoadChart(SongDir(song) / (std::string(*name) + ".json"));
    ASSERT_TRUE(chart);
    EXPECT_GE(chart->bpm, 90);
    EXPECT_LE(chart->bpm, 180);
    // Bars have four beats, so one lasts 2000 ms at 120 bpm.
    const double barMs = 4 * 60000.0 / chart->bpm;
    // One section per bar of the music, which rings out for a short tail after the last bar.
    const double sectionsMs = static_cast<double>(chart->sections) * barMs;
    EXPECT_LE(sectionsMs, instrumental->Seconds() * 1000);
    // With 40 sections at 120 bpm the bars take 80 s, and the track may last from 80 s to just
    // under 82.5 s.
    EXPECT_LT(instrumental->Seconds() * 1000 - sectionsMs, 2500);
    const std::set<size_t> empty(chart->emptySections.begin(), chart->emptySections.end());
    bool emptyBlock = false;
    // Steps by four, so the empty bars must line up: sections 8 to 11 count, while 6 to 9 do not.
    for (size_t s = 0; s + 4 <= chart->sections; s += 4)
      emptyBlock = emptyBlock || (empty.count(s) && empty.count(s + 1) && empty.count(s + 2) && empty.count(s + 3));
    EXPECT_TRUE(emptyBlock) << "no four empty bars starting at a multiple of four";

    // The latest note of each side, keyed by the player flag. A side not seen yet reads as null,
    // so its first note skips the gap checks. The pointers stay valid because the notes are not
    // changed during the loop.
    std::map<bool, const ChartNote*> lastOfSide;
    for (size_t i = 0; i < chart->notes.size(); ++i) {
      const ChartNote& note = chart->notes[i];
      // A note must lie inside the section that lists it: at 120 bpm section 3 takes times from
      // 6000 ms up to, but not including, 8000 ms.
      EXPECT_GE(note.ms, static_cast<double>(note.section) * barMs) << note.ms;
      EXPECT_LT(note.ms, static_cast<double>(note.section + 1) * barMs) << note.ms;
      EXPECT_TRUE(note.lane >= 0 && note.lane <= 3) << note.ms;
      EXPECT_TRUE(note.holdMs == 0 || note.holdMs > 150) << note.ms;
      // At 120 bpm a quarter beat is 125 ms. A note at 1375 ms gives 2.75 beats, times four is 11,
      // and passes; one at 1400 ms gives 11.2 and fails.
      const double beats = note.ms / (60000.0 / chart->bpm);
      EXPECT_NEAR(beats * 4, std::round(beats * 4), 1e-6) << note.ms << " is off the quarter-beat grid";
      if (const ChartNote* previous = lastOfSide[note.player]) {
        // The reader's thinning for this difficulty keeps every note that is written.
        EXPECT_GE(note.ms - previous->ms, ThinningGapMs(*name)) << note.ms;
        // A long hold asks for more than the thinning gap: after a note at 1000 ms held for 600
        // ms, the same side may not sound again before 1600 ms.
        EXPECT_GE(note.ms, previous->ms + previous->holdMs) << note.ms;
      }
      lastOfSide[note.player] = &note;
      if (i + 1 == chart->notes.size()) continue;
      const ChartNote& next = chart->notes[i + 1];
      // The notes are sorted by time, so comparing neighbours finds any shared time, across both
      // sides.
      EXPECT_NE(next.ms, note.ms) << "two notes share " << note.ms << " ms";
      // Handing over from opponent to player needs more than a second after the hold ends: an
      // opponent note at 4000 ms held for 500 ms puts the player's next note after 5500 ms. The
      // other direction has no such rule here.
      if (!note.player && next.player) {
        EXPECT_GT(next.ms - (note.ms + note.holdMs), 1000) << "opponent phrase ending at " << note.ms << " ms";
      }
    }
    EXPECT_TRUE(std::any_of(chart->notes.begin(), chart->notes.end(), [](const ChartNote& n) { return n.player; }));
    EXPECT_TRUE(std::any_of(chart->notes.begin(), chart->notes.end(), [](const ChartNote& n) { return !n.player; }));
    EXPECT_TRUE(std::any_of(chart->notes.begin(), chart->notes.end(), [](const ChartNote& n) { return n.holdMs > 0; }));

    // Easier charts keep a subset of the fuller chart's notes, and fewer of them.
    std::set<double> times;
    // Times stand in for notes, as no two may share one. Lanes and sides are not compared between
    // charts. The set also gives std::includes the sorted ranges it needs.
    for (const ChartNote& note : chart->notes) times.insert(note.ms);
    if (fullest.empty()) {
      fullest = times;
    } else {
      EXPECT_TRUE(std::includes(fullest.begin(), fullest.end(), times.begin(), times.end()));
      // The count is compared with the chart just before in this walk, the next harder one, while
      // the subset check above uses the fullest.
      EXPECT_LT(times.size(), previousCount);
    }
    previousCount = times.size();
  }
}

// Names each case after its song, so a failure reads "tutorial" rather than an index.
INSTANTIATE_TEST_SUITE_P(BuiltInSongs, GeneratedSong, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<SongCase>& song) { return std::string(song.param.name); });

TEST(GeneratedSongs, TheFastSongHasTheDensestHardChart) {
  const auto notesPerMinute = [](const char* song, const char* chart) {
    const auto loaded = LoadChart(ResourceDir() / "Songs" / song / (std::string(chart) + ".json"));
    // Sections times four beats, divided by beats per minute: 60 sections at 120 bpm last 2
    // minutes, so 500 notes there make 250 a minute. Notes of both sides count.
    const double minutes = static_cast<double>(loaded->sections) * 4 / loaded->bpm;
    return static_cast<double>(loaded->notes.size()) / minutes;
  };
  EXPECT_GT(notesPerMinute("neonrun", "neonrun-hard"), notesPerMinute("daybreak", "daybreak-hard"));
  // If the normal chart has 200 notes a minute, the hard one needs more than 260.
  EXPECT_GT(notesPerMinute("neonrun", "neonrun-hard"), 1.3 * notesPerMinute("neonrun", "neonrun"));
}

}  // namespace
}  // namespace tools::music::test
