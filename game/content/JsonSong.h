#pragma once
// The chart reader: turns a song's chart into its time-ordered note table (kept in
// DataManager::SongMainDic under the chart name), with the chart's sections and the song's stage
// events. A read either completes or changes nothing.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/SongData.h"
#include "game/core/NoteData.h"

namespace game {

/// Why a read stopped: the chart (or asset) read, the member at fault, and what was wrong with it.
struct ChartError {
  std::string chart;   ///< e.g. "skyline-hard", or "events" for the song's events asset
  std::string member;  ///< path of the member, e.g. "song.notes[3].entries[0][1]"; empty for the whole text
  std::string reason;  ///< e.g. "is missing", "is not a boolean", "does not parse as a number"

  /// One line: "chart 'skyline-hard': song.bpm is missing".
  std::string Message() const;
};

/// Why a song-list read stopped: the entry (0-based, −1 for the list as a whole), its id when
/// known, the key at fault and what was wrong with it.
struct SongListError {
  int entry = -1;
  std::string id;      ///< the entry's "id" text, empty when not read yet
  std::string key;     ///< e.g. "isHot"; empty for the entry or the list as a whole
  std::string reason;  ///< e.g. "is missing", "does not parse as a number"

  /// One line: "song list entry 3 (id 1012): \"isHot\" does not parse as a number".
  std::string Message() const;
};

/// The current song's music bundle, as the reader sees it. The bundle layer plugs its lookup in;
/// until then, and after a reset, the bundle is empty.
struct MusicBundleSource {
  std::function<std::optional<std::string>(std::string_view asset)> LoadText;  ///< text asset by name
  std::function<bool(std::string_view asset)> Contains;                       ///< holds an asset of that name
};

/// What a difficulty selects: note speed (world units per second) and the thinning gap (ms).
struct DifficultyTuning {
  float moveSpeed = 13;
  float gap = 150;
};

/// The reader's persistent singleton; the reading itself needs no instance, so tools read charts
/// without a scene.
class JsonSong : public engine::Component {
 public:
  /// The first instance made; it survives scene loads. A later instance destroys its own object.
  static inline JsonSong* Instance = nullptr;

  /// Reads the chart of the catalogue record `data` and its stage events; updates data.SongJsonName
  /// for the songs that read another chart than their own. Returns the error that stopped the read.
  static std::optional<ChartError> Jsonsong(SongData& data);
  /// The same read with the chart text given (the command and the fuzzer use it).
  static std::optional<ChartError> ReadChartText(SongData& data, std::string_view chartText);
  /// The built-in chart "Songs/<songname>/<jsonname>"; nothing when either name is not a plain file name.
  static std::optional<std::string> ReadSongData(std::string_view songname, std::string_view jsonname);
  /// The name of the chart asset `data` reads: its SongJsonName, or its hard chart for ids 1085..1127.
  static std::string ChartAssetName(const SongData& data);

  /// Speed and gap of a difficulty suffix: "-easy" 9/350, "" 11/250, anything else 13/150.
  static DifficultyTuning TuningOf(std::string_view difficulty);
  /// The thinning gap in ms of data.Difficulty. The note speed of that difficulty is the run's to
  /// apply (TuningOf), so a read changes no class-wide value.
  static float SongDiff(const SongData& data);

  /// Reads the list chosen by ReadSongListData into SongDataList, SongList and SeriesSongDict, and
  /// creates or updates the saved per-song records by the list's unlock rules. An entry that cannot
  /// be read stops the read there (logged and returned); the entries before it stay.
  static std::optional<SongListError> JsonSongList();
  /// The text of the song list to read: the downloaded "SongList" of the cache folder when its MD5
  /// is the one the server announced and the server's priority is above the built-in one, else
  /// the built-in "GameData/SongList". Nothing when neither can be read.
  static std::optional<std::string> ReadSongListData();
  /// Reads a song list's text into the catalogue (JsonSongList's work, for any text).
  static std::optional<SongListError> ReadSongListText(std::string_view listText);
  /// The MD5 of a file's bytes as 32 lower-case hexadecimal digits; empty when it cannot be read.
  static std::string GetMD5Hash(const std::string& path);

  /// True when the song's id is 1086 or more and its music bundle holds an "events" asset.
  static bool CheckEvent(const SongData& data);
  /// Songs whose stage events come from their chart's "events" member.
  static bool NeedJsonEventSong(const SongData& data);
  static bool NeedJsonEventSong_1(const SongData& data);

  /// The sections of a chart that has been read, in chart order; null before it is read. Lives
  /// until the next reset.
  static const std::vector<BPMData>* SectionsOf(std::string_view chartName);
  /// The stage events registered for a song id; null when none were. Lives until the next reset.
  static const std::vector<SongData>* EventsOf(std::string_view songId);

  /// Replaces the music-bundle lookup (an empty source means no bundle).
  static void SetMusicBundle(MusicBundleSource source);
  static const MusicBundleSource& MusicBundle();

  /// Song ids whose events come from the typed-row "events" asset.
  static constexpr std::array<int, 10> EvenSongId = {1063, 1066, 1067, 1079, 1076, 1075, 1074, 1082, 1083, 1084};

  /// Event lists by song id; the first list registered for an id stays.
  static std::map<std::string, std::vector<SongData>, std::less<>> eventdatadic;

  /// Forgets every chart's sections, every event list and the bundle lookup (a fresh game).
  static void Reset();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
