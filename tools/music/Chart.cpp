#include "tools/music/Chart.h"

#include "tools/music/ContentFigures.h"
#include "tools/music/StageEvents.h"

#include <algorithm>
#include <cmath>

namespace tools::music {
namespace {

constexpr double kShortestHoldMs = 150;  // the reader turns holds up to this length into taps
constexpr double kOpponentRestMs = 1000;

/// The reader's thinning gap for a difficulty suffix, in ms.
double ThinningGapMs(const std::string& suffix) {
  if (suffix == "-easy") return 350;
  if (suffix.empty()) return 250;
  return 150;
}

int MaxLevel(const Score& score, size_t index) { return index + 1 >= score.charts.size() ? 2 : static_cast<int>(index); }

std::string Describe(const Score& score, const ScoreNote& note) {
  return "note at beat " + std::to_string(note.beat) + " (" + std::to_string(score.BeatToMs(note.beat)) + " ms)";
}

/// Whether the chart writes `note`, sung in `bar`, on lanes 4-7: a duet's player, and in a
/// half-lane chart the side the bar's section is not marked for.
bool UpperHalf(const Score& score, const Bar& bar, const ScoreNote& note) {
  if (score.duet) return note.side == Side::Player;
  return score.layout == ChartLayout::Half && note.side != bar.owner;
}

/// Whole numbers are written without a fraction ("bpm": 120).
nlohmann::ordered_json Number(double value) {
  if (value == std::round(value)) return std::llround(value);
  return value;
}

}  // namespace

std::string CheckChartRules(const Score& score) {
  const double songBeats = static_cast<double>(score.bars.size()) * 4;
  for (size_t i = 0; i < score.notes.size(); ++i) {
    const ScoreNote& note = score.notes[i];
    const double start = score.BeatToMs(note.beat);
    const double hold = score.BeatToMs(note.holdBeats);
    if (note.lane < 0 || note.lane > 3) return Describe(score, note) + " uses lane " + std::to_string(note.lane);
    if (std::fabs(start - std::round(start)) > 1e-6 || std::fabs(hold - std::round(hold)) > 1e-6)
      return Describe(score, note) + " does not fall on a whole millisecond";
    if (hold > 0 && hold <= kShortestHoldMs) return Describe(score, note) + " holds for 150 ms or less";
    if (note.beat + note.holdBeats > songBeats) return Describe(score, note) + " runs past the last bar";
    if (i + 1 == score.notes.size()) break;
    const ScoreNote& next = score.notes[i + 1];
    const double nextStart = score.BeatToMs(next.beat);
    if (nextStart == start) return Describe(score, note) + " shares its time with another note";
    if (nextStart < start + hold) return Describe(score, next) + " starts inside the hold before it";
    if (note.side == Side::Opponent && next.side == Side::Player && nextStart - (start + hold) <= kOpponentRestMs)
      return "the opponent phrase ending with the " + Describe(score, note) + " rests a second or less";
  }
  // A duet's player doubles the opponent, so some of its bars are crowded: more than ten entries
  // (each player note is two) give the camera its near framing.
  if (score.duet) {
    std::vector<int> entries(score.bars.size(), 0);
    for (const ScoreNote& note : score.notes) entries[static_cast<size_t>(note.beat / 4)] += note.side == Side::Player ? 2 : 1;
    if (std::none_of(entries.begin(), entries.end(), [](int count) { return count > 10; }))
      return "a duet needs a bar of more than ten entries";
    if (!score.notes.empty() && score.notes.front().side != Side::Opponent) return "a duet opens with the opponent";
  }
  // A half-lane chart plays its rule both ways: some player notes lie in sections marked for the
  // opponent and some opponent notes in sections marked for the player, all on lanes 4-7.
  if (score.layout == ChartLayout::Half) {
    bool upper[2] = {false, false};
    for (const ScoreNote& note : score.notes) {
      const Bar& bar = score.bars[static_cast<size_t>(note.beat / 4)];
      if (UpperHalf(score, bar, note)) upper[bar.owner == Side::Player ? 1 : 0] = true;
    }
    if (!upper[0]) return "a half-lane chart needs player notes in a section marked for the opponent";
    if (!upper[1]) return "a half-lane chart needs opponent notes in a section marked for the player";
  }
  // Every chart keeps its notes far enough apart that the reader's thinning for that
  // difficulty removes none of them: what is charted is what is played.
  for (size_t index = 0; index < score.charts.size(); ++index) {
    const double gap = ThinningGapMs(score.charts[index]);
    const ScoreNote* last[2] = {nullptr, nullptr};
    for (const ScoreNote& note : score.notes) {
      if (note.level > MaxLevel(score, index)) continue;
      const ScoreNote*& previous = last[note.side == Side::Player ? 1 : 0];
      if (previous && score.BeatToMs(note.beat - previous->beat) < gap)
        return "chart \"" + ChartFileName(score, index) + "\": " + Describe(score, note) + " follows its side's previous note by less than " +
               std::to_string(static_cast<int>(gap)) + " ms";
      previous = &note;
    }
  }
  return {};
}

std::string CheckChartFigures(const Score& score) {
  if (score.practice || score.mixed) return {};
  const bool oneChart = score.charts == std::vector<std::string>{"-hard"};
  for (size_t index = 0; index < score.charts.size(); ++index) {
    std::vector<ReadNote> notes;
    for (const ScoreNote& note : score.notes) {
      if (note.level > MaxLevel(score, index)) continue;
      const ReadNote read{score.BeatToMs(note.beat), score.BeatToMs(note.holdBeats), note.lane, note.side == Side::Player};
      // In a duet the opponent sings every note the player doubles.
      if (score.duet && read.player) notes.push_back({read.ms, read.holdMs, read.lane, false});
      notes.push_back(read);
    }
    // A song that reads its one chart for every difficulty is measured as each difficulty thins it.
    const std::vector<std::string> levels =
        oneChart ? std::vector<std::string>{"easy", "normal", "hard"} : std::vector<std::string>{DifficultyOf(score.charts[index])};
    for (const std::string& level : levels) {
      const auto misses = ChartMisses(MeasureChart(ThinLikeReader(notes, ThinningGapOf(level)), score.bars.size(), score.bpm),
                                      level, score.bpm, score.duet, oneChart);
      if (!misses.empty()) return "chart \"" + ChartFileName(score, index) + "\": " + misses.front();
    }
  }
  return {};
}

nlohmann::ordered_json BuildChart(const Score& score, size_t index) {
  const int maxLevel = MaxLevel(score, index);
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  size_t next = 0;
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    // Event entries open the section, so its last entry is still its last note.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (nlohmann::ordered_json& event : EventEntriesOfBar(score, bar)) entries.push_back(std::move(event));
    const double barEnd = static_cast<double>(bar + 1) * 4;
    for (; next < score.notes.size() && score.notes[next].beat < barEnd; ++next) {
      const ScoreNote& note = score.notes[next];
      if (note.level > maxLevel) continue;
      const long ms = std::lround(score.BeatToMs(note.beat)), hold = std::lround(score.BeatToMs(note.holdBeats));
      // A duet's player doubles the opponent on the chart's upper half.
      if (score.duet && note.side == Side::Player) entries.push_back({ms, note.lane, hold});
      entries.push_back({ms, UpperHalf(score, score.bars[bar], note) ? note.lane + 4 : note.lane, hold});
    }
    sections.push_back({{"entries", std::move(entries)},
                        {"playerSection", score.bars[bar].owner == Side::Player},
                        {"altPose", false}});
  }
  nlohmann::ordered_json song = {{"song", score.name}, {"bpm", Number(score.bpm)}, {"speed", Number(score.speed)},
                                 {"notes", std::move(sections)}};
  if (score.eventSource == EventSource::ChartMember) song["events"] = NamedEventPairs(score);
  return {{"song", std::move(song)}};
}

std::string ChartFileName(const Score& score, size_t index) { return score.name + score.charts[index] + ".json"; }

}  // namespace tools::music
