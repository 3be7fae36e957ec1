#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/JsonSong.h"

namespace game {
namespace {

std::vector<std::string> IdsOf(const std::vector<std::shared_ptr<SongData>>& songs) {
  std::vector<std::string> ids;
  for (const auto& song : songs) ids.push_back(song->SongID);
  return ids;
}

// One list entry with the twelve keys; `overrides` replaces or adds members ("\"isHot\":\"x\"").
std::string Entry(const std::string& id, const std::string& song, const std::string& overrides = "",
                  const std::string& unlockType = "") {
  std::string members = "\"id\":\"" + id + "\",\"scene\":\"scene7\",\"player2\":\"Rival\",\"player1\":\"hero\","
                        "\"song\":\"" + song + "\",\"isHot\":1,\"isNew\":\"0\",\"heroSkin\":0,\"mateSkin\":0,"
                        "\"tag\":\"t\",\"unlockType\":\"" + unlockType + "\",\"unlockNum\":\"150\"";
  // The JSON reader keeps the last of repeated members, so an override goes last.
  if (!overrides.empty()) members += "," + overrides;
  return "{" + members + "}";
}

// The built-in list: the tutorial is in the catalogue but in no list; the others keep file order
// and their tags; a song with no saved difficulty plays its easy chart.
TEST(Catalogue, ReadsTheBuiltInList) {
  SaveData::Instance().songDiff["1003"].DiffValu = 2;
  ASSERT_FALSE(JsonSong::JsonSongList());

  ASSERT_TRUE(DataManager::SongDataList.contains(1001));
  EXPECT_EQ(DataManager::SongDataList.at(1001)->SongJsonName, "tutorial-easy");
  const std::vector<std::string> ids = IdsOf(DataManager::SongList);
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 2), (std::vector<std::string>{"1002", "1003"}));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "1001"), 0);
  EXPECT_EQ(DataManager::SongDataList.size(), ids.size() + 1);
  for (const auto& [tag, songs] : DataManager::SeriesSongDict)
    for (const auto& song : songs) {
      EXPECT_EQ(song->tag, tag);
      EXPECT_NE(song->SongID, "1001");
    }
  EXPECT_EQ(IdsOf(DataManager::SeriesSongDict.at("chapter1-7")).front(), "1002");

  const SongData& neonrun = *DataManager::SongDataList.at(1003);
  EXPECT_EQ(neonrun.SongJsonName, "neonrun-hard");
  EXPECT_EQ(neonrun.SongScene, "scene1");
  EXPECT_TRUE(SongData::IsSet(neonrun.isHot));
  EXPECT_TRUE(SaveData::Instance().songInfo.at("1001").isUnlock);
  EXPECT_TRUE(SaveData::Instance().songInfo.at("1002").isUnlock);
}

// Unlock rules: a free song is unlocked again whatever was saved, a video song is marked, a coin
// song keeps its saved state, and records of songs no longer listed stay.
TEST(Catalogue, AppliesTheUnlockRulesToSavedRecords) {
  auto& infos = SaveData::Instance().songInfo;
  infos["1"].isUnlock = false;
  infos["2"].isUnlock = false;
  infos["3"].isUnlock = true;
  infos["99"].star_hard = 3;
  const std::string list = "[" + Entry("1", "a") + "," + Entry("2", "b", "", "video") + "," +
                           Entry("3", "c", "", "coin") + "," + Entry("4", "d", "", "video") + "]";
  ASSERT_FALSE(JsonSong::ReadSongListText(list));
  EXPECT_TRUE(infos.at("1").isUnlock);
  EXPECT_FALSE(infos.at("2").isUnlock);
  EXPECT_TRUE(infos.at("2").onlyVideo);
  EXPECT_TRUE(infos.at("3").isUnlock);
  EXPECT_FALSE(infos.at("3").onlyVideo);
  EXPECT_EQ(infos.at("4"), (SongInfo{.isPlay = false, .isUnlock = false, .onlyVideo = true}));
  EXPECT_EQ(infos.at("99").star_hard, 3);
  const SongData& b = *DataManager::SongDataList.at(2);
  EXPECT_EQ(b.Player2, "rival");
  EXPECT_EQ(b.SongScene, "scene7");
  EXPECT_EQ(b.unlockNum, 150);
}

TEST(Catalogue, FlagsAreNumbersOrNumericText) {
  const std::string list = "[" + Entry("1", "a", "\"isHot\":\"1\"") + "," + Entry("2", "b", "\"isHot\":1.0") + "," +
                           Entry("3", "c", "\"isHot\":2") + "]";
  ASSERT_FALSE(JsonSong::ReadSongListText(list));
  EXPECT_TRUE(SongData::IsSet(DataManager::SongDataList.at(1)->isHot));
  EXPECT_TRUE(SongData::IsSet(DataManager::SongDataList.at(2)->isHot));
  EXPECT_FALSE(SongData::IsSet(DataManager::SongDataList.at(3)->isHot));
}

// The scene keeps its case, the characters are lower-cased, and names of up to 64 characters
// of the allowed ones pass.
TEST(Catalogue, NamesKeepTheCaseTheListGives) {
  const std::string longest(64, 'z');
  const std::string list = "[" + Entry("1", "a-b_2", "\"scene\":\"Scene_7\",\"player1\":\"HERO-2\"") + "," +
                           Entry("2", longest) + "]";
  ASSERT_FALSE(JsonSong::ReadSongListText(list));
  const SongData& a = *DataManager::SongDataList.at(1);
  EXPECT_EQ(a.SongScene, "Scene_7");
  EXPECT_EQ(a.Player1, "hero-2");
  EXPECT_EQ(a.Player2, "rival");
  EXPECT_EQ(a.SongName, "a-b_2");
  EXPECT_EQ(DataManager::SongDataList.at(2)->SongName, longest);
}

// A malformed entry stops the read there with an error naming the entry and the key; the entries
// before it stay in the catalogue.
TEST(Catalogue, AMalformedEntryStopsTheReadAtThatEntry) {
  const struct {
    std::string bad;
    std::string key;
  } cases[] = {
      {"{\"id\":\"9\"}", "scene"},
      {Entry("9", "x", "\"tag\":5"), "tag"},
      {Entry("9", "x", "\"unlockType\":null"), "unlockType"},
      {Entry("9", "x", "\"isNew\":\"new\""), "isNew"},
      {Entry("9", "x", "\"unlockNum\":\"1.5\""), "unlockNum"},
      {Entry("x9", "x"), "id"},
      {Entry("1", "again"), "id"},
      // Names become cache paths and content addresses.
      {Entry("9", "../../etc"), "song"},
      {Entry("9", "Daybreak"), "song"},
      {Entry("9", std::string(65, 'a')), "song"},
      {Entry("9", "x", "\"scene\":\"..\""), "scene"},
      {Entry("9", "x", "\"scene\":\"scene 7\""), "scene"},
      {Entry("9", "x", "\"player2\":\"rival?x=1\""), "player2"},
      {Entry("9", "x", "\"player1\":\"\""), "player1"},
      {Entry("9", "x", "\"player1\":\"h%C3%A9ro\""), "player1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    DataManager::Reset();
    const std::string list = "[" + Entry("1", "first") + "," + c.bad + "," + Entry("3", "after") + "]";
    const std::optional<SongListError> error = JsonSong::ReadSongListText(list);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->entry, 1);
    EXPECT_EQ(error->key, c.key);
    EXPECT_NE(error->Message().find("entry 1"), std::string::npos);
    EXPECT_TRUE(DataManager::SongDataList.contains(1));
    EXPECT_FALSE(DataManager::SongDataList.contains(3));
  }
  EXPECT_TRUE(JsonSong::ReadSongListText("{\"id\":1}"));
  EXPECT_TRUE(JsonSong::ReadSongListText("[{"));
}

// The downloaded list is read only when it is the one the server announced and the server's
// priority is above the built-in one; otherwise the built-in list is read.
TEST(Catalogue, ChoosesTheDownloadedListOnlyWhenVerifiedAndNewer) {
  const std::filesystem::path cache = std::filesystem::path(VANTU_TEST_BINARY_DIR) / "catalogue-cache";
  std::filesystem::create_directories(cache);
  const std::string downloaded = "[" + Entry("5", "online") + "]";
  std::ofstream(cache / "SongList", std::ios::binary) << downloaded;
  DataManager::abBundlePath = cache.string();
  const std::string md5 = JsonSong::GetMD5Hash((cache / "SongList").string());
  ASSERT_EQ(md5.size(), 32u);
  const std::optional<std::string> builtIn = JsonSong::ReadSongListData();
  ASSERT_TRUE(builtIn);

  const struct {
    bool announced;
    int server, client;
    bool readsDownloaded;
  } cases[] = {{true, 2, 1, true}, {true, 1, 1, false}, {false, 2, 1, false}, {true, 0, 1, false}};
  for (const auto& c : cases) {
    SaveData& save = SaveData::Instance();
    save.NewSongListMd5 = c.announced ? md5 : std::string(32, '0');
    save.NewOnlineMd5_Priority = c.server;
    save.CurclientMd5_Priority = c.client;
    EXPECT_EQ(JsonSong::ReadSongListData(), c.readsDownloaded ? downloaded : *builtIn)
        << c.announced << " " << c.server << " " << c.client;
  }
  std::filesystem::remove_all(cache);
}

}  // namespace
}  // namespace game
