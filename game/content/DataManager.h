#pragma once
// Process-wide collections of songs and charts, the skin tables, and the saved-state entry points.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/SongData.h"

namespace engine {
class AssetBundle;
class SpriteSheet;
struct Sprite;
}

namespace game {

class DataManager {
 public:
  // Catalogue collections. Records are shared: the menu, the result panel and the run hold the
  // same object, so a change of difficulty made by one is seen by all.
  static std::map<std::int32_t, std::shared_ptr<SongData>> SongDataList;  ///< every entry by numeric id
  static std::vector<std::shared_ptr<SongData>> SongList;                 ///< every entry but "1001", in file order
  static std::map<std::string, std::vector<std::shared_ptr<SongData>>> SeriesSongDict;  ///< by tag, "1001" excluded
  static std::map<std::string, std::shared_ptr<SongData>> SongMainDic;  ///< parsed charts by chart name

  /// The parsed chart of a chart name, or null when it has not been read; lives until the next reset.
  static const SongData* ChartOf(const std::string& chartName);

  /// The menu's built-in atlas "SpriteAtlas/SongAtlas": the song covers and the difficulty labels
  /// "home_ui_txt_easy", "home_ui_txt_normal", "home_ui_txt_hard". Null until LoadSongAtlas.
  static std::shared_ptr<engine::SpriteSheet> songAtlas;
  /// Loads the atlas once, at start-up; later calls keep it. A missing atlas is a warning and stays null.
  static void LoadSongAtlas();
  /// The atlas sprite of that name; null when there is none or the atlas is not loaded.
  static std::shared_ptr<engine::Sprite> SongAtlasSprite(std::string_view name);
  /// A song's cover name, in the atlas and in the cover bundle: "home_ui_cover_<SongScene>_<Player2>".
  static std::string CoverName(const SongData& song);

  // Skin tables, fixed at build time: asset names and shop icons by skin id.
  static const std::vector<std::string> skinList, skinIconList;
  static const std::vector<std::string> skinList_Mate, skinIconList_Mate;
  static const std::vector<std::string> skinList_Rival, skinIconList_Rival;
  static const std::vector<std::string> ArrowNoteSkinList, ShotSkinList;

  /// Sets the three paths below under the data directory (engine::DataPaths::DataDir()).
  static void init();
  /// The legacy save file, imported once into the preferences store: "<data>/SavaData/data.json".
  static std::string savePath;
  /// Download cache folder of bundles and the downloaded song list: "<data>/abBundle2".
  static std::string abBundlePath;
  /// Folder of the cross-promotion files: "<data>/Promotion/savePath/".
  static std::string promoPath;
  /// The content base address: the "content_base" setting at launch, replaced by the update
  /// server's answer; no trailing slash.
  static std::string downloadPath;

  // Loaded-bundle registry: the bundles of the song being played, and nothing else.
  using BundleMap = std::map<std::string, std::shared_ptr<engine::AssetBundle>>;
  static BundleMap ABDic;        ///< stage bundles by "<SongScene>_<Player2>"
  static BundleMap ABDic_music;  ///< music bundles by "<SongScene>_<SongName>" (no "_music")

  /// True when both the stage bundle and the music bundle of the song are in the cache folder.
  static bool checkSongAssest(const SongData& song);
  /// True when the skin bundle of `name` is in the cache folder, under the lower-cased name (file
  /// names are case-sensitive; skin bundles are saved under it).
  static bool checkSkinAssest(const std::string& name);
  /// The lower-cased skin name a skin bundle is cached and served under.
  static std::string SkinBundleName(std::string_view skinName);
  /// The address of a skin bundle: kind "hero", "mate" or "ot", then the lower-cased skin name.
  static std::string SkinBundleUrl(std::string_view kind, std::string_view skinName);
  /// The addresses of a song's stage and music bundles on the content server.
  static std::string StageBundleUrl(const SongData& song);
  static std::string MusicBundleUrl(const SongData& song);
  /// Loads the song's cached stage and music bundles into the registry; a missing file is skipped.
  /// Starts decoding the song's music too (PrefetchMusic).
  static void ABLoadAssets(const SongData& song);
  /// Starts decoding the song's two tracks (built in, or from its cached music bundle) off the
  /// main thread, so the run's start finds them decoded. What was decoded ahead for another song
  /// is let go; what is decoding or decoded for this one is not started again.
  static void PrefetchMusic(const SongData& song);
  /// Starts decoding off the main thread what the run's start would otherwise decode in its own
  /// frame: the music (PrefetchMusic) and the built-in sheets the song's characters are drawn
  /// from (those the stage bundle's controllers name and the worn player and partner skins'), so
  /// the start finds them decoded. For the caller that waits before the start (the loading panel);
  /// a sheet that is never drawn is held until the next song's prefetch.
  static void PrefetchSong(const SongData& song);
  /// True when what PrefetchSong started for the song has been decoded, or nothing was started
  /// for it: starting the run now does not wait for a decode.
  static bool SongReady(const SongData& song);
  /// Empties the registry and unloads every loaded bundle together with the assets made from it.
  static void ABUnload();
  /// The song's loaded music bundle, or null when it is not registered.
  static std::shared_ptr<engine::AssetBundle> MusicBundleOf(const SongData& song);

  /// Names of a song's bundles as cached: "<SongScene>_<Player2>" and "<SongScene>_<SongName>_music".
  static std::string StageBundleName(const SongData& song);
  static std::string MusicBundleName(const SongData& song);

  /// Loads the saved player state (migrating the legacy file when present), then runs the skin reset.
  static void LoadGameDataFromJson();
  /// Writes the whole player state to the preferences store; it writes no JSON despite its name.
  static void SaveGameDataToJson();
  /// The writer behind SaveGameDataToJson: every key, as one transaction.
  static void SaveToPlayerPrefs();
  /// The one-time reset of the chosen player, partner and opponent skins.
  static void Fixed114VersionData();

  /// Empties every collection (a fresh game).
  static void Reset();
};

}  // namespace game
