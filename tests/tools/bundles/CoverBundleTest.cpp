// The cover bundle "onlinesongicon" as the build packs it for the content server: the covers of
// the catalogue's songs tagged "new", which the built-in song atlas leaves out, so that every song
// finds its cover where the song cell looks (the atlas, then the bundle for a new song).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/render/Sprite.h"
#include "game/content/DataManager.h"
#include "tools/common/Files.h"

namespace tools {
namespace {

const std::filesystem::path kBundle =
    std::filesystem::path(VANTU_CONTENT_TREE) / "VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon";

TEST(CoverBundle, HoldsTheCoversOfTheNewSongsAndEverySongFindsItsCover) {
  // Content reused from a build made before the covers has neither; a build that made one made both.
  const bool atlas = std::filesystem::exists(std::filesystem::path(VANTU_RESOURCE_DIR) / "SpriteAtlas/SongAtlas.json");
  if (!atlas && !std::filesystem::exists(kBundle)) GTEST_SKIP() << "the content was built before the song covers";
  std::string error;
  const auto catalogue = ReadJsonFile(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/songs/catalogue.json", error);
  ASSERT_TRUE(catalogue) << error;
  const auto bundle = engine::AssetBundle::LoadFromFile(kBundle);
  ASSERT_NE(bundle, nullptr);
  game::DataManager::LoadSongAtlas();

  std::set<std::string> newCovers;
  for (const auto& entry : *catalogue) {
    game::SongData song;
    song.SongScene = entry.at("scene").get<std::string>();
    song.Player2 = entry.at("player2").get<std::string>();
    const std::string name = game::DataManager::CoverName(song);
    SCOPED_TRACE(entry.at("song").get<std::string>() + ": " + name);
    const bool isNew = entry.at("tag") == "new";
    const auto cover = game::DataManager::SongAtlasSprite(name);
    if (!isNew) {
      EXPECT_NE(cover, nullptr);
      continue;
    }
    EXPECT_EQ(cover, nullptr);
    newCovers.insert(name);
    const auto sprite = bundle->LoadAsset<engine::Sprite>(name);
    ASSERT_NE(sprite, nullptr);
    // The cell shows a new song's cover 1.25 times larger: drawn at 0.8, it fills the same frame.
    EXPECT_EQ(sprite->rect.w, 240);
    EXPECT_EQ(sprite->rect.h, 240);
  }
  EXPECT_FALSE(newCovers.empty());
  const auto names = bundle->GetAllAssetNames();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), newCovers);
  engine::AssetBundle::UnloadAllAssetBundles(true);
}

}  // namespace
}  // namespace tools
