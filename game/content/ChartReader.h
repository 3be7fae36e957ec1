#pragma once
// The chart reader: a chart's text and the song's catalogue record in, the time-ordered note table
// with the chart's sections and the song's stage events out, or the error that stopped the read.
// It keeps nothing and changes nothing: the caller decides what to keep (JsonSong keeps it for runs).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "engine/platform/ContentLimits.h"
#include "game/core/NoteData.h"
#include "game/core/SongData.h"

namespace game {

/// Why a read stopped: the chart (or asset) read, the member at fault, and what was wrong with it.
struct ChartError {
  std::string chart;   ///< e.g. "skyline-hard", or "events" for the song's events asset
  std::string member;  ///< path of the member, e.g. "song.notes[3].entries[0][1]"; empty for the whole text
  std::string reason;  ///< e.g. "is missing", "is not a boolean", "does not parse as a number"

  /// One line: "chart 'skyline-hard': song.bpm is missing".
  std::string Message() const;
};

/// The song's music bundle, as the reader sees it: the assets beside the chart.
struct MusicBundleSource {
  std::function<std::optional<std::string>(std::string_view asset)> LoadText;  ///< text asset by name
  std::function<bool(std::string_view asset)> Contains;                       ///< holds an asset of that name
};

/// What a difficulty selects: note speed (world units per second) and the thinning gap (ms).
struct DifficultyTuning {
  float moveSpeed = 13;
  float gap = 150;
};

/// Everything one read produces.
struct ChartTable {
  std::string chartName;            ///< the name the chart is kept under (the song's SongJsonName after the read)
  std::shared_ptr<SongData> chart;  ///< the chart record: title, tempo, speed and the notes keyed 0..n-1
  std::vector<BPMData> sections;    ///< one per chart section, in chart order
  /// Stage-event lists by song id, in the order they were read.
  std::vector<std::pair<std::string, std::vector<SongData>>> events;
};

struct ChartReadOptions {
  MusicBundleSource bundle;                       ///< where the song's "events" asset is found
  std::size_t maxBytes = engine::ContentLimits{}.chartMaxBytes;  ///< larger texts are refused unread
};

/// Speed and gap of a difficulty suffix: "-easy" 9/350, "" 11/250, anything else 13/150.
DifficultyTuning TuningOf(std::string_view difficulty);
/// The name of the chart asset `song` reads: its SongJsonName, or its hard chart for the songs that
/// always read it.
std::string ChartAssetName(const SongData& song);
/// True when the song takes story or named events from its music bundle's "events" asset.
bool HasBundleEvents(const SongData& song, const MusicBundleSource& bundle);

/// Reads `chartText` as the chart of the catalogue record `song`.
engine::Result<ChartTable, ChartError> ReadChart(const SongData& song, std::string_view chartText,
                                                 const ChartReadOptions& options);

}  // namespace game
