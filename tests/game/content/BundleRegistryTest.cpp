#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "game/content/DataManager.h"
#include "game/content/JsonSong.h"
#include "tests/game/content/ChartFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/common/OggWriter.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A cache folder the test fills with small bundles.
class BundleRegistry : public testing::Test {
 protected:
  void SetUp() override { DataManager::abBundlePath = cache_.path().string(); }

  /// Writes a bundle of one text asset per name into the cache folder as `file`.
  void Cache(const std::string& file, std::vector<std::pair<std::string, std::string>> texts = {{"note", "x"}}) {
    std::vector<engine::BundleAsset> assets;
    for (auto& [name, text] : texts)
      assets.push_back({name, engine::AssetKind::Text, std::vector<std::uint8_t>(text.begin(), text.end()), {}});
    std::string error;
    ASSERT_TRUE(engine::PackAssetBundle(cache_.path() / file, assets, &error)) << error;
  }

  /// Song 1012 on "scene7" against "rival", song name "song".
  static SongData Song7() {
    SongData song = test::Song("1012", "-hard", "chapter1-7", "scene7");
    song.Player2 = "rival";
    return song;
  }

  TempDir cache_;
};

TEST_F(BundleRegistry, ASongCountsAsCachedOnlyWithBothOfItsBundles) {
  const SongData song = Song7();
  EXPECT_FALSE(DataManager::checkSongAssest(song));
  Cache("scene7_rival");
  EXPECT_FALSE(DataManager::checkSongAssest(song)) << "the stage bundle alone";
  fs::remove(cache_.path() / "scene7_rival");
  Cache("scene7_song_music");
  EXPECT_FALSE(DataManager::checkSongAssest(song)) << "the music bundle alone";
  Cache("scene7_rival");
  EXPECT_TRUE(DataManager::checkSongAssest(song));

  DataManager::abBundlePath.clear();
  EXPECT_FALSE(DataManager::checkSongAssest(song)) << "no cache folder known yet: nothing is looked up";
}

// Skin bundles are saved and served under the lower-cased skin name, so the skin table's spelling
// finds them; a file saved under another case is not the skin's (file names are case-sensitive).
TEST_F(BundleRegistry, ASkinIsLookedUpUnderItsLowerCasedName) {
  Cache("heroandmate_assets_sprite");
  EXPECT_TRUE(DataManager::checkSkinAssest("heroandmate_assets_sprite"));
  EXPECT_TRUE(DataManager::checkSkinAssest("heroAndMate_assets_sprite"));
  EXPECT_FALSE(DataManager::checkSkinAssest("whitehero"));
  Cache("WhiteHero");
  EXPECT_FALSE(DataManager::checkSkinAssest("WhiteHero"));
  DataManager::downloadPath = "http://cdn.example";
  EXPECT_EQ(DataManager::SkinBundleUrl("mate", "WhiteHero"), "http://cdn.example/VantuS/Vantu1/V1.1.7/Skin/mate/whitehero");
}

TEST_F(BundleRegistry, LoadingRegistersTheSongsBundlesUnderTheirKeysAndUnloadingFreesThem) {
  Cache("scene7_rival");
  Cache("scene7_song_music");
  Cache("scene8_drummer");  // another song's bundle: never registered for this one
  const SongData song = Song7();
  DataManager::ABLoadAssets(song);
  ASSERT_EQ(DataManager::ABDic.size(), 1u);
  ASSERT_EQ(DataManager::ABDic_music.size(), 1u);
  const std::shared_ptr<engine::AssetBundle> stage = DataManager::ABDic.at("scene7_rival");
  const std::weak_ptr<engine::AssetBundle> music = DataManager::ABDic_music.at("scene7_song");
  EXPECT_EQ(stage->name(), "scene7_rival");
  EXPECT_EQ(DataManager::MusicBundleOf(song), music.lock());
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 2u);

  DataManager::ABUnload();
  EXPECT_TRUE(DataManager::ABDic.empty());
  EXPECT_TRUE(DataManager::ABDic_music.empty());
  EXPECT_FALSE(stage->isLoaded()) << "a bundle still held elsewhere is unloaded all the same";
  EXPECT_FALSE(stage->LoadText("note"));
  EXPECT_TRUE(music.expired()) << "nothing keeps an unloaded bundle";
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());

  // The next start of the song loads the same files again.
  DataManager::ABLoadAssets(song);
  EXPECT_EQ(DataManager::ABDic.size(), 1u);
  EXPECT_EQ(DataManager::ABDic_music.size(), 1u);
}

TEST_F(BundleRegistry, AMissingBundleIsSkippedAndABuiltInSongRegistersNothing) {
  Cache("scene7_song_music");
  DataManager::ABLoadAssets(Song7());
  EXPECT_TRUE(DataManager::ABDic.empty());
  EXPECT_EQ(DataManager::ABDic_music.size(), 1u);
  DataManager::ABUnload();

  SongData tutorial = test::Song("1002", "", "chapter1-7", "scene1");
  tutorial.Player2 = "rival";
  EXPECT_FALSE(DataManager::checkSongAssest(tutorial));
  DataManager::ABLoadAssets(tutorial);
  EXPECT_TRUE(DataManager::ABDic.empty());
  EXPECT_TRUE(DataManager::ABDic_music.empty());
}

// The loading panel starts the music's decode before the run's start registers the bundles; the
// start then finds both tracks decoded, and the next song lets them go.
TEST_F(BundleRegistry, MusicDecodedAheadIsWhatTheRunsStartLoadsAndAnotherSongLetsItGo) {
  std::vector<float> tone(4800);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 24) % 2 ? 0.25f : -0.25f;
  const std::string ogg = tools::EncodeOgg(tone, {});
  ASSERT_FALSE(ogg.empty());
  const std::vector<std::uint8_t> bytes(ogg.begin(), ogg.end());
  for (const char* file : {"scene7_song_music", "scene7_other_music"}) {
    std::vector<engine::BundleAsset> assets = {{"Vocals.ogg", engine::AssetKind::Audio, bytes, {}},
                                               {"Instrumental.ogg", engine::AssetKind::Audio, bytes, {}}};
    std::string error;
    ASSERT_TRUE(engine::PackAssetBundle(cache_.path() / file, assets, &error)) << error;
  }
  const SongData song = Song7();
  EXPECT_TRUE(DataManager::SongReady(song)) << "nothing decoding: nothing to wait for";

  DataManager::PrefetchMusic(song);  // before anything is registered
  EXPECT_TRUE(DataManager::ABDic_music.empty()) << "the decode registers nothing";
  DataManager::ABUnload();
  DataManager::ABLoadAssets(song);
  const auto vocals = DataManager::MusicBundleOf(song)->LoadAsset<const engine::AudioClip>("Vocals.ogg");
  ASSERT_NE(vocals, nullptr);
  EXPECT_EQ(vocals->samples(), 4800);
  ASSERT_NE(DataManager::MusicBundleOf(song)->LoadAsset<const engine::AudioClip>("Instrumental.ogg"), nullptr);
  EXPECT_TRUE(DataManager::SongReady(song)) << "both tracks had";

  // Registered again (a restart): the same clips, decoded once.
  DataManager::ABUnload();
  DataManager::ABLoadAssets(song);
  EXPECT_EQ(DataManager::MusicBundleOf(song)->LoadAsset<const engine::AudioClip>("Vocals.ogg"), vocals);

  // Another song's start lets go of this one's music.
  const std::weak_ptr<const engine::AudioClip> instrumental =
      DataManager::MusicBundleOf(song)->LoadAsset<const engine::AudioClip>("Instrumental.ogg");
  ASSERT_FALSE(instrumental.expired());
  SongData other = Song7();
  other.SongName = "other";
  DataManager::ABUnload();
  DataManager::ABLoadAssets(other);
  EXPECT_EQ(vocals.use_count(), 1) << "only the test holds the old vocals";
  EXPECT_TRUE(instrumental.expired());
}

// The chart reader finds a server song's chart and its "events" in the song's registered music
// bundle, and in no other loaded bundle.
TEST_F(BundleRegistry, TheChartIsReadFromTheSongsRegisteredMusicBundle) {
  const std::string chart = test::Chart(test::Section(false, "[0,1,0],[500,2,0]"));
  Cache("scene7_song_music", {{"song-hard", chart}});
  Cache("scene7_other_music", {{"song-hard", test::Chart(test::Section(false, "[0,1,0]"))}});
  SongData song = Song7();
  SongData other = Song7();
  other.SongName = "other";

  EXPECT_TRUE(JsonSong::Jsonsong(song)) << "nothing registered yet";
  DataManager::ABLoadAssets(other);  // loaded and registered, but another song's
  EXPECT_TRUE(JsonSong::Jsonsong(song));
  DataManager::ABUnload();
  DataManager::ABLoadAssets(song);
  const auto error = JsonSong::Jsonsong(song);
  ASSERT_FALSE(error) << error->Message();
  EXPECT_EQ(test::Notes("song-hard").size(), 2u);
}

}  // namespace
}  // namespace game
