/*
 * Feeds chart texts to ReadChart and files the results in class-wide tables, by chart name or song
 * id. Jsonsong picks the text by the song's rules, from the built-in resources or a music bundle,
 * and hands it to ReadChartText, which touches the tables only after the whole read has succeeded.
 * SectionsOf and EventsOf then give out pointers into those tables. A source set with
 * SetMusicBundle affects only reads and event checks made after it.
 */
#include "game/content/JsonSong.h"

#include <memory>
#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/platform/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/content/DataManager.h"
#include "game/content/SongRules.h"

namespace game {

std::map<std::string, std::vector<SongData>, std::less<>> JsonSong::eventdatadic;

namespace {

// Built on first use, so it does not depend on the order in which statics are initialised. Map
// entries do not move, so pointers from SectionsOf survive later reads.
std::map<std::string, std::vector<BPMData>, std::less<>>& SectionsByChart() {
  static std::map<std::string, std::vector<BPMData>, std::less<>> sections;
  return sections;
}

MusicBundleSource& CurrentBundle() {
  static MusicBundleSource bundle;
  return bundle;
}

// The music bundle the reader sees for `data`: the source given to SetMusicBundle, else the song's
// registered music bundle (none when it is not registered).
MusicBundleSource BundleFor(const SongData& data) {
  // One function set is enough to replace the lookup: a source with only LoadText still hides the
  // registered bundle.
  if (CurrentBundle().LoadText || CurrentBundle().Contains) return CurrentBundle();
  std::shared_ptr<engine::AssetBundle> bundle = DataManager::MusicBundleOf(data);
  if (!bundle) return {};
  // Each lambda holds the shared pointer, so the bundle lives as long as the source does.
  return {[bundle](std::string_view asset) { return bundle->LoadText(asset); },
          [bundle](std::string_view asset) { return bundle->Contains(asset); }};
}

// Song and chart names become path components: one plain name, never a way out of the folder.
bool IsPlainName(std::string_view name) {
  // Only whole names of dots are refused: ".." fails, "a..b" passes. A NUL is refused because C
  // file functions would end the path there.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<ChartError> JsonSong::ReadChartText(SongData& data, std::string_view chartText) {
  auto read = ReadChart(data, chartText, {BundleFor(data), engine::ContentLimits::Current().chartMaxBytes});
  if (!read) return read.error();
  ChartTable& table = read.value();
  // Written only after a successful read, so a failed one leaves data.SongJsonName as it was.
  data.SongJsonName = table.chartName;
  // try_emplace keeps an existing entry, so reading the same chart again does not replace its
  // notes, sections or events, and pointers already given out stay valid.
  DataManager::SongMainDic.try_emplace(table.chartName, std::move(table.chart));
  SectionsByChart().try_emplace(table.chartName, std::move(table.sections));
  for (auto& [songId, rows] : table.events) eventdatadic.try_emplace(songId, std::move(rows));
  return std::nullopt;
}

std::optional<ChartError> JsonSong::Jsonsong(SongData& data) {
  const std::string name = ChartAssetName(data);
  std::optional<std::string> text;
  if (SongRules::Of(data).Has(SongTrait::BuiltInMusic)) {
    text = ReadSongData(data.SongName, name);
  } else if (const MusicBundleSource bundle = BundleFor(data); bundle.LoadText) {
    text = bundle.LoadText(name);
  }
  // Also reached when ReadSongData refuses a name or when the song has no bundle to load from.
  if (!text) return ChartError{name, "", "was not found"};
  return ReadChartText(data, *text);
}

std::optional<std::string> JsonSong::ReadSongData(std::string_view songname, std::string_view jsonname) {
  if (!IsPlainName(songname) || !IsPlainName(jsonname)) return std::nullopt;
  return engine::Resources::LoadText("Songs/" + std::string(songname) + "/" + std::string(jsonname));
}

// The game:: prefix is needed: without it the name would find this member and call itself forever.
// The same holds for TuningOf.
std::string JsonSong::ChartAssetName(const SongData& data) { return game::ChartAssetName(data); }

DifficultyTuning JsonSong::TuningOf(std::string_view difficulty) { return game::TuningOf(difficulty); }

float JsonSong::SongDiff(const SongData& data) { return TuningOf(data.Difficulty).gap; }

bool JsonSong::CheckEvent(const SongData& data) { return HasBundleEvents(data, BundleFor(data)); }

bool JsonSong::NeedJsonEventSong(const SongData& data) {
  return SongRules::Of(data).Has(SongTrait::ChartMemberEvents);
}

bool JsonSong::NeedJsonEventSong_1(const SongData& data) { return SongRules::Of(data).Has(SongTrait::TagEvents); }

const std::vector<BPMData>* JsonSong::SectionsOf(std::string_view chartName) {
  const auto found = SectionsByChart().find(chartName);
  return found == SectionsByChart().end() ? nullptr : &found->second;
}

const std::vector<SongData>* JsonSong::EventsOf(std::string_view songId) {
  const auto found = eventdatadic.find(songId);
  return found == eventdatadic.end() ? nullptr : &found->second;
}

void JsonSong::SetMusicBundle(MusicBundleSource source) { CurrentBundle() = std::move(source); }

const MusicBundleSource& JsonSong::MusicBundle() { return CurrentBundle(); }

void JsonSong::Awake() {
  // A later copy must stop here, before its object is made persistent.
  if (!ClaimInstance()) return;
  DontDestroyOnLoad(gameObject());
}

void JsonSong::Reset() {
  // Clears only the pointer; the object itself is not destroyed here.
  Instance = nullptr;
  // Pointers obtained from SectionsOf and EventsOf dangle from here on. The notes in
  // DataManager::SongMainDic are not cleared by this method.
  SectionsByChart().clear();
  eventdatadic.clear();
  CurrentBundle() = {};
}

}  // namespace game
