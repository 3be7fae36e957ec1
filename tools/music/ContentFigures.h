#pragma once
// The figures a song is held to, measured on what the build wrote: loudness and peaks of the
// decoded tracks, and the charts as the game's reader reads them (`vantu chart`).
#include "tools/music/Score.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools::music {

/// A decoded OGG file: interleaved samples at its rate.
struct Decoded {
  int rate = 0, channels = 0;
  std::vector<float> samples;
};
std::optional<Decoded> DecodeOggFile(const std::filesystem::path& path);

struct SoundFigures {
  double lufs = 0;          ///< both tracks summed as the game sums them (or the one clip)
  double peakDb = 0;        ///< sample peak of that sum
  double voiceOverBand = 0; ///< vocals' loudness (heard on both sides) minus the instrumental's
  double speakerLoss = 0;   ///< instrumental loudness minus its loudness after `sox highpass 350`
  double seconds = 0;
};
/// The song folder's Instrumental.ogg and Vocals.ogg, or one mixed clip when `vocals` is empty.
std::optional<SoundFigures> MeasureSound(const std::filesystem::path& instrumental, const std::filesystem::path& vocals,
                                         std::string& error);

/// A chart note as the reader keeps it.
struct ReadNote {
  double ms = 0, holdMs = 0;
  int lane = 0;
  bool player = false;
};
/// The catalogue record a chart is read as: the reader's rules follow id, scene and tag.
struct CatalogueSong {
  std::string id, scene, tag;
};
/// The notes `vantu chart` prints for a chart file; nothing and `error` set when it fails. With
/// an `events` file (the music bundle's "events" asset) and `eventMs`, the start times of the
/// event rows the reader keeps for the song go into `eventMs`, in their order.
std::optional<std::vector<ReadNote>> ReadChart(const std::filesystem::path& vantu, const std::filesystem::path& chart,
                                               const CatalogueSong& song, const std::string& difficulty, std::string& error,
                                               const std::filesystem::path& events = {}, std::vector<double>* eventMs = nullptr);

struct ChartFigures {
  double playerShare = 0;     ///< player bars over all bars
  double longestGapS = 0;     ///< longest stretch without a player note, first to last
  double answering = 0;       ///< share of player phrases that answer rather than copy
  double notesPerSecond = 0;  ///< player notes over the player bars' length
  int holds = 0;
  double shortestHoldBeats = 0;  ///< 0 without holds
};
ChartFigures MeasureChart(const std::vector<ReadNote>& notes, size_t bars, double bpm);

/// What a chart of `level` ("easy", "normal", "hard") misses of the figures that keep the player
/// busy: player bars at least 40% of the song, no player gap over 8 s, at least half the player
/// phrases answering (not for a duet), holds of a beat or more, and the player's notes per
/// second for the level (easy at most 1.5, normal 2-3, hard 3.5-5 at 140 BPM and over, else 2.5-4).
/// A song that reads one chart for every difficulty and thins it may reach 2.0 on easy.
std::vector<std::string> ChartMisses(const ChartFigures& figures, const std::string& level, double bpm, bool duet,
                                     bool oneChart = false);

/// The notes the reader keeps of `notes` (sorted by time) when it thins with `gapMs`: per side,
/// a note is dropped when it starts less than the gap after the kept note before it, or inside
/// its hold; the note after a dropped one is kept.
std::vector<ReadNote> ThinLikeReader(const std::vector<ReadNote>& notes, double gapMs);

/// The reader's thinning gap of a difficulty: easy 350, normal 250, hard 150 ms.
double ThinningGapOf(const std::string& level);

/// The difficulty name of a chart suffix: "-easy" easy, "" normal, "-hard" hard.
std::string DifficultyOf(const std::string& suffix);

/// Onset times in ms of a mono track whose notes start out of near silence: a millisecond rising
/// above 12% of the track's peak after at least 10 ms below 3% of it.
std::vector<double> DetectOnsets(const std::vector<float>& mono, int rate);

}  // namespace tools::music
