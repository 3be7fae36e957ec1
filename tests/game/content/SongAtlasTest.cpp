// The menu's built-in song atlas: the covers of the catalogue's songs (but those tagged "new",
// which come with the cover bundle) and the three difficulty labels, found by name once loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteSheet.h"
#include "game/content/DataManager.h"

namespace game {
namespace {

nlohmann::json Catalogue() {
  std::ifstream in(std::filesystem::path(VANTU_SOURCE_DIR) / "assets/songs/catalogue.json");
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(SongAtlas, FindsTheCoverOfEverySongNotTaggedNewAndTheDifficultyLabels) {
  // Content reused from a build made before the covers (VANTU_CONTENT_FROM) has no atlas to check.
  if (!std::filesystem::exists(std::filesystem::path(VANTU_RESOURCE_DIR) / "SpriteAtlas/SongAtlas.json"))
    GTEST_SKIP() << "the content was built before the song covers";
  EXPECT_EQ(DataManager::SongAtlasSprite("home_ui_txt_normal"), nullptr);  // nothing before it is loaded
  DataManager::LoadSongAtlas();
  ASSERT_NE(DataManager::songAtlas, nullptr);

  const nlohmann::json catalogue = Catalogue();
  ASSERT_TRUE(catalogue.is_array());
  ASSERT_EQ(catalogue.size(), 12u);
  for (const auto& entry : catalogue) {
    SongData song;
    song.SongScene = entry.at("scene").get<std::string>();
    song.Player2 = entry.at("player2").get<std::string>();
    const std::string name = DataManager::CoverName(song);
    SCOPED_TRACE(entry.at("song").get<std::string>() + ": " + name);
    const auto cover = DataManager::SongAtlasSprite(name);
    // The song cell takes a new song's cover from the bundle only when the atlas has none.
    if (entry.at("tag") == "new") {
      EXPECT_EQ(cover, nullptr);
      continue;
    }
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->rect.w, 300);
    EXPECT_EQ(cover->rect.h, 300);
  }
  for (const char* label : {"home_ui_txt_easy", "home_ui_txt_normal", "home_ui_txt_hard"}) {
    EXPECT_NE(DataManager::SongAtlasSprite(label), nullptr) << label;
  }
  // The song cell's backgrounds, picked by the song id modulo 4.
  for (const char* background : {"home_ui_bg_3", "home_ui_bg_4", "home_ui_bg_5", "home_ui_bg_6"}) {
    const auto sprite = DataManager::SongAtlasSprite(background);
    ASSERT_NE(sprite, nullptr) << background;
    EXPECT_EQ(sprite->rect.w, 1000);
    EXPECT_EQ(sprite->rect.h, 260);
  }
  EXPECT_EQ(DataManager::SongAtlasSprite("home_ui_cover_scene99_nobody"), nullptr);
  EXPECT_EQ(DataManager::SongAtlasSprite(""), nullptr);

  // Loaded once: a second call keeps the same atlas.
  const auto loaded = DataManager::songAtlas;
  DataManager::LoadSongAtlas();
  EXPECT_EQ(DataManager::songAtlas, loaded);
}

}  // namespace
}  // namespace game
