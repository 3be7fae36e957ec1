#pragma once
// The chart reader's keeper: reads a song's chart (ReadChart) and keeps what it read for the runs:
// the note table in DataManager::SongMainDic under the chart name, the chart's sections and the
// song's stage events. A read either completes or changes nothing.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/Singleton.h"
#include "game/content/ChartReader.h"
#include "game/core/NoteData.h"
#include "game/core/SongData.h"

namespace game {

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

/// The reader's persistent singleton; the reading itself needs no instance, so tools read charts
/// without a scene.
class JsonSong : public Singleton<JsonSong> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline JsonSong*& Instance = _instance;

  /// Reads the chart of the catalogue record `data` and its stage events; updates data.SongJsonName
  /// for the songs that read another chart than their own. Returns the error that stopped the read.
  static std::optional<ChartError> Jsonsong(SongData& data);
  /// The same read with the chart text given (the command and the fuzzer use it).
  static std::optional<ChartError> ReadChartText(SongData& data, std::string_view chartText);
  /// The built-in chart "Songs/<songname>/<jsonname>"; nothing when either name is not a plain file name.
  static std::optional<std::string> ReadSongData(std::string_view songname, std::string_view jsonname);
  /// The name of the chart asset `data` reads: its SongJsonName, or its hard chart for the songs
  /// that always read it.
  static std::string ChartAssetName(const SongData& data);

  /// Speed and gap of a difficulty suffix: "-easy" 9/350, "" 11/250, anything else 13/150.
  static DifficultyTuning TuningOf(std::string_view difficulty);
  /// The thinning gap in ms of data.Difficulty. The note speed of that difficulty is the run's to
  /// apply (TuningOf), so a read changes no class-wide value.
  static float SongDiff(const SongData& data);

  /// Reads the list chosen by ReadSongListData into SongDataList, SongList and SeriesSongDict, and
  /// creates or updates the saved per-song records by the list's unlock rules. An entry that cannot
  /// be read stops the read there (logged and returned); the entries before it stay. Names become
  /// cache paths and addresses: "song" is 1 to 64 of a-z, 0-9, '_' and '-', "scene", "player1" and
  /// "player2" may also hold A-Z (the scene keeps its case, the characters are lower-cased); an
  /// entry breaking that is a warning naming it.
  static std::optional<SongListError> JsonSongList();
  /// The text of the song list to read: the downloaded "SongList" of the cache folder when its MD5
  /// is the one the server announced and the server's priority is above the built-in one, else
  /// the built-in "GameData/SongList". Nothing when neither can be read.
  static std::optional<std::string> ReadSongListData();
  /// Reads a song list's text into the catalogue (JsonSongList's work, for any text).
  static std::optional<SongListError> ReadSongListText(std::string_view listText);
  /// The MD5 of a file's bytes as 32 lower-case hexadecimal digits; empty when it cannot be read.
  static std::string GetMD5Hash(const std::string& path);

  /// True when the song takes its events from its music bundle and the bundle holds an "events" asset.
  static bool CheckEvent(const SongData& data);
  /// Songs whose stage events come from their chart's "events" member.
  static bool NeedJsonEventSong(const SongData& data);
  /// Songs whose bundle "events" asset holds named events of their series.
  static bool NeedJsonEventSong_1(const SongData& data);

  /// The sections of a chart that has been read, in chart order; null before it is read. Lives
  /// until the next reset.
  static const std::vector<BPMData>* SectionsOf(std::string_view chartName);
  /// The stage events registered for a song id; null when none were. Lives until the next reset.
  static const std::vector<SongData>* EventsOf(std::string_view songId);

  /// Replaces the music-bundle lookup (the command and tests give the assets directly); an empty
  /// source, the default, reads the song's music bundle of DataManager::ABDic_music.
  static void SetMusicBundle(MusicBundleSource source);
  static const MusicBundleSource& MusicBundle();

  /// Event lists by song id; the first list registered for an id stays.
  static std::map<std::string, std::vector<SongData>, std::less<>> eventdatadic;

  /// Forgets every chart's sections, every event list and the bundle lookup (a fresh game).
  static void Reset();

 protected:
  void Awake() override;
};

}  // namespace game
