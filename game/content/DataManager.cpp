/*
 * Keeps the song catalogue, the cache paths and the loaded bundles as static state, and derives
 * from a song's record its bundle names, cached files, addresses and decode-ahead work. While
 * abBundlePath is empty no cached bundle is found, so init comes before the cache checks and
 * loads. PrefetchSong starts the decoding for a run and SongReady polls it; ABLoadAssets fills the
 * registry and ABUnload empties it. Prefetched() remembers one song at a time, and prefetching
 * another replaces it.
 */
#include "game/content/DataManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipPrefetch.h"
#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TexturePrefetch.h"
#include "engine/render/SpriteSheet.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/content/SongRules.h"

namespace game {

std::map<std::int32_t, std::shared_ptr<SongData>> DataManager::SongDataList;
std::vector<std::shared_ptr<SongData>> DataManager::SongList;
std::map<std::string, std::vector<std::shared_ptr<SongData>>> DataManager::SeriesSongDict;
std::map<std::string, std::shared_ptr<SongData>> DataManager::SongMainDic;
std::string DataManager::savePath;
std::string DataManager::abBundlePath;
std::string DataManager::promoPath;
std::string DataManager::downloadPath;
DataManager::BundleMap DataManager::ABDic;
DataManager::BundleMap DataManager::ABDic_music;
std::shared_ptr<engine::SpriteSheet> DataManager::songAtlas;

void DataManager::init() {
  const std::filesystem::path& data = engine::DataPaths::DataDir();
  if (data.empty()) {
    engine::Log::Error("DataManager::init: the data directory is not set; the data paths stay unset");
    return;
  }
  savePath = (data / "SavaData" / "data.json").string();
  abBundlePath = (data / "abBundle2").string();
  // Joining the parts leaves no slash at the end, so it is added by hand; unlike the two paths
  // above, this one is a prefix that a file name can follow directly.
  promoPath = (data / "Promotion" / "savePath").string() + "/";
}

namespace {

// "<scene>_<song>": the key of a music bundle in the registry.
std::string MusicKey(const SongData& song) { return song.SongScene + "_" + song.SongName; }

// The file of a cached bundle; empty while the cache folder is not known.
std::filesystem::path CachedFile(const std::string& name) {
  // An empty name is refused as well: joined to the folder it would give the folder itself, which
  // exists and would pass for a cached bundle.
  if (DataManager::abBundlePath.empty() || name.empty()) return {};
  return std::filesystem::path(DataManager::abBundlePath) / name;
}

bool IsCached(const std::string& name) {
  const std::filesystem::path file = CachedFile(name);
  std::error_code error;
  // The error_code overload does not throw on a failed lookup; such a file counts as not cached.
  return !file.empty() && std::filesystem::exists(file, error);
}

// The song whose music is decoding ahead ("<scene>_<song>"), and the keys of its two tracks.
struct PrefetchedMusic {
  std::string song;
  std::vector<std::string> keys;
};
PrefetchedMusic& Prefetched() {
  static PrefetchedMusic prefetched;
  return prefetched;
}

constexpr const char* kTracks[] = {"Vocals", "Instrumental"};

// Loads a cached bundle into `map` under `key` when its file is there.
void Register(DataManager::BundleMap& map, const std::string& key, const std::string& name) {
  if (!IsCached(name)) return;
  // A bundle that fails to load leaves the map as it was, so a null is never registered here.
  if (std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(CachedFile(name)))
    map[key] = std::move(bundle);
}

}  // namespace

const SongData* DataManager::ChartOf(const std::string& chartName) {
  const auto found = SongMainDic.find(chartName);
  return found == SongMainDic.end() ? nullptr : found->second.get();
}

void DataManager::LoadSongAtlas() {
  // While the pointer is null each call tries the load again; once set, the atlas is kept until
  // Reset.
  if (!songAtlas) songAtlas = engine::SpriteSheet::Load("SpriteAtlas/SongAtlas");
}

std::shared_ptr<engine::Sprite> DataManager::SongAtlasSprite(std::string_view name) {
  return songAtlas ? songAtlas->Find(name) : nullptr;
}

std::string DataManager::CoverName(const SongData& song) {
  return "home_ui_cover_" + song.SongScene + "_" + song.Player2;
}

// Songs with the same SongScene and Player2 share this name and so one cached file, while the
// music name also depends on SongName.
std::string DataManager::StageBundleName(const SongData& song) { return song.SongScene + "_" + song.Player2; }

std::string DataManager::MusicBundleName(const SongData& song) { return MusicKey(song) + "_music"; }

bool DataManager::checkSongAssest(const SongData& song) {
  return IsCached(StageBundleName(song)) && IsCached(MusicBundleName(song));
}

bool DataManager::checkSkinAssest(const std::string& name) { return IsCached(SkinBundleName(name)); }

std::string DataManager::SkinBundleName(std::string_view skinName) {
  std::string lower(skinName);
  // The parameter is unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string DataManager::SkinBundleUrl(std::string_view kind, std::string_view skinName) {
  // Uses the same lower-casing as the cache name, so the address and the cached file agree on the
  // skin's name.
  return downloadPath + "/VantuS/Vantu1/V1.1.7/Skin/" + std::string(kind) + "/" + SkinBundleName(skinName);
}

std::string DataManager::StageBundleUrl(const SongData& song) {
  return downloadPath + "/VantuS/Vantu2/V1.0.8/" + StageBundleName(song);
}

std::string DataManager::MusicBundleUrl(const SongData& song) {
  return downloadPath + "/VantuS/Vantu2/V1.0.8/" + MusicBundleName(song);
}

void DataManager::ABLoadAssets(const SongData& song) {
  Register(ABDic, StageBundleName(song), StageBundleName(song));
  // The key leaves out "_music" although the file name has it; MusicBundleOf and PrefetchTracks
  // look the bundle up by this shorter key.
  Register(ABDic_music, MusicKey(song), MusicBundleName(song));
  // Runs after the registration, so PrefetchTracks finds the music bundle in ABDic_music and need
  // not open the file a second time.
  PrefetchMusic(song);
}

namespace {

// The registered bundle `name` of `map`, or the cached file opened for the while (`opened`).
std::shared_ptr<engine::AssetBundle> BundleFor(const DataManager::BundleMap& map, const std::string& key,
                                               const std::string& name, bool& opened) {
  // Three outcomes: a registered bundle is shared and `opened` is false; a bundle that is only
  // cached is loaded and `opened` is true, so the caller must unload it; with neither, the result
  // is null. The load can still fail with `opened` true, so callers test the pointer first.
  const auto found = map.find(key);
  opened = found == map.end() && IsCached(name);
  if (!opened) return found == map.end() ? nullptr : found->second;
  return engine::AssetBundle::LoadFromFile(CachedFile(name));
}

// The song's two tracks, decoding ahead; their keys.
std::vector<std::string> PrefetchTracks(const SongData& song) {
  std::vector<std::string> keys;
  if (SongRules::Of(song).Has(SongTrait::BuiltInMusic)) {
    for (const char* track : kTracks) keys.push_back(engine::PrefetchClip("Songs/" + song.SongName + "/" + track));
  } else {
    bool opened = false;
    if (const auto bundle = BundleFor(DataManager::ABDic_music, MusicKey(song), DataManager::MusicBundleName(song), opened)) {
      for (const char* track : kTracks) keys.push_back(bundle->PrefetchAudio(std::string(track) + ".ogg"));
      // Only a bundle opened just for this call is unloaded; a registered one stays for the run.
      if (opened) bundle->Unload(true);
    }
  }
  // Empty keys are dropped, so KeepOnly and SongReady work on real ones. With no tracks the list
  // is empty and there is no music to wait for.
  std::erase(keys, std::string());
  return keys;
}

// The built-in sheets the stage bundle's controllers and the worn skins draw from, decoding ahead.
void PrefetchSheets(const SongData& song) {
  static constexpr std::string_view kPng[] = {".png"};
  bool opened = false;
  const std::string stage = DataManager::StageBundleName(song);
  if (const auto bundle = BundleFor(DataManager::ABDic, stage, stage, opened)) {
    for (const std::string& asset : bundle->GetAllAssetNames()) {
      if (bundle->KindOf(asset) != engine::AssetKind::Controller) continue;
      const std::optional<std::string> text = bundle->LoadText(asset);
      if (!text) continue;
      // A sheet is started only if the bundle does not carry it itself, the sprite cache does not
      // hold it yet and a built-in .png of that name exists.
      for (const std::string& sheet : engine::AnimatorController::SheetsNamedIn(*text))
        if (!bundle->Contains(sheet) && !engine::SpriteCache::HasSheet(sheet) && engine::Resources::FullPath(sheet, kPng))
          engine::TexturePrefetch::Start(sheet);
    }
    if (opened) bundle->Unload(true);
  }
  SkinControllers::PrefetchSheets(0, SaveData::Instance().skinId);      // the player
  SkinControllers::PrefetchSheets(1, SaveData::Instance().skinMateId);  // the partner
}

}  // namespace

void DataManager::PrefetchMusic(const SongData& song) {
  PrefetchedMusic& prefetched = Prefetched();
  // Sheets started for another song are let go, while a repeated call for the same song keeps
  // them. The test must come before the record is overwritten below.
  if (prefetched.song != MusicKey(song)) engine::TexturePrefetch::DropAll();
  std::vector<std::string> keys = PrefetchTracks(song);
  // Runs after the new tracks were requested, so what this song already had decoding is on the
  // list and survives, and everything else is released.
  engine::ClipPrefetch::KeepOnly(keys);
  prefetched = {MusicKey(song), std::move(keys)};
}

void DataManager::PrefetchSong(const SongData& song) {
  // Music goes first: for a new song it drops all texture prefetches, which would throw away the
  // sheets if they had been started before it.
  PrefetchMusic(song);
  PrefetchSheets(song);
}

bool DataManager::SongReady(const SongData& song) {
  const PrefetchedMusic& prefetched = Prefetched();
  // Another song's prefetch says nothing about this one, so there is nothing to wait for.
  if (prefetched.song != MusicKey(song)) return true;
  return engine::TexturePrefetch::AllReady() &&
         std::all_of(prefetched.keys.begin(), prefetched.keys.end(),
                     [](const std::string& key) { return engine::ClipPrefetch::Ready(key); });
}

void DataManager::ABUnload() {
  ABDic.clear();
  ABDic_music.clear();
  engine::AssetBundle::UnloadAllAssetBundles(true);
}

std::shared_ptr<engine::AssetBundle> DataManager::MusicBundleOf(const SongData& song) {
  const auto found = ABDic_music.find(MusicKey(song));
  return found == ABDic_music.end() ? nullptr : found->second;
}

// Unlike ABUnload, this drops only the references held here and does not ask the engine to unload
// its bundles. The constant skin tables are untouched.
void DataManager::Reset() {
  SongDataList.clear();
  SongList.clear();
  SeriesSongDict.clear();
  SongMainDic.clear();
  savePath.clear();
  abBundlePath.clear();
  promoPath.clear();
  downloadPath.clear();
  ABDic.clear();
  ABDic_music.clear();
  // The empty song name matches no MusicKey, which contains at least "_", so SongReady answers
  // true for every song until the next prefetch.
  Prefetched() = {};
  songAtlas.reset();
}

}  // namespace game
