#include <gtest/gtest.h>

#include "engine/core/ResetRegistry.h"
#include "game/content/DataManager.h"

namespace game {
namespace {

TEST(CollectionsTest, ACatalogueFlagIsSetOnlyAtExactlyOne) {
  struct Case {
    float value;
    bool set;
  };
  for (const Case& c : {Case{1.0f, true}, Case{2.0f, false}, Case{0.5f, false}, Case{0.0f, false}, Case{-1.0f, false}})
    EXPECT_EQ(SongData::IsSet(c.value), c.set) << c.value;
}

TEST(CollectionsTest, AFreshGameStartsWithEmptyCollections) {
  auto song = std::make_shared<SongData>();
  song->SongID = "1002";
  DataManager::SongDataList[1002] = song;
  DataManager::SongList.push_back(song);
  DataManager::SeriesSongDict["chapter1-7"].push_back(song);
  DataManager::SongMainDic["daybreak-easy"] = std::make_shared<SongData>();
  DataManager::abBundlePath = "/tmp/cache";
  DataManager::savePath = "/tmp/save";

  engine::ResetRegistry::ResetAll();
  EXPECT_TRUE(DataManager::SongDataList.empty());
  EXPECT_TRUE(DataManager::SongList.empty());
  EXPECT_TRUE(DataManager::SeriesSongDict.empty());
  EXPECT_TRUE(DataManager::SongMainDic.empty());
  EXPECT_TRUE(DataManager::abBundlePath.empty());
  EXPECT_TRUE(DataManager::savePath.empty());
  EXPECT_EQ(song.use_count(), 1) << "the collections let go of their records";
}

}  // namespace
}  // namespace game
