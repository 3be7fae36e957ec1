/*
 * Checks how the player's record travels between SaveData::Instance(), the preferences store and
 * the legacy save file. A test prepares store keys, the shared record or a legacy file, calls
 * DataManager to load or save, then looks at the record, the raw keys or the folder. Reload
 * reopens the store and empties the record first, so what it returns was read back and not left
 * over in memory. Setting 114VersionData to 1 beforehand marks the skin reset as done; without it
 * a load sets skinId, skinMateId and skinRivalId to 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/game/content/LegacyFixture.h"
#include "tests/game/content/SaveFixture.h"

namespace game {
namespace {

using testing_support::LegacyFile;

class SaveStoreTest : public testing_support::SaveFixture {
 protected:
  // The fixture only names the legacy path, so the folder is created here. The unnamed stream
  // closes at the end of its statement, which puts the whole text on disk before a test calls the
  // loader. An earlier file at the same path is replaced.
  void WriteLegacy(const std::string& text) {
    std::filesystem::create_directories(legacyFile().parent_path());
    std::ofstream(legacyFile(), std::ios::binary) << text;
  }
};

// A record with every stored field away from its default, and a few entries in every map.
SaveData FullRecord() {
  SaveData d;
  d.coin = 1234;
  d.Hp_Video = 4;
  d.Sumhp = 9;
  d.Sensitivity = 0.75f;
  d.musicSwitch = false;
  d.soundSwitch = false;
  // A stored 0 has to be told apart from a missing key, for which the loader gives 50. The two
  // switches set to false above work the same way, since their missing keys load as true.
  d.vibrateValue = 0;
  d.caliBrateValue = -120;
  d.rateDate = DateTime{2024, 12, 24, 18, 5, 9};
  d.skinId = 10;
  d.skinMateId = 8;
  d.skinRivalId = 5;
  d.skinArrowNoteId = 3;
  d.skinShotId = 2;
  d.isAcceptProctol = d.isAcceptProctolForAd = d.isRate = true;
  d.rewardTime = "2024-12-24 00:00:01";
  d.skinUnlockDic = {{0, true}, {3, false}, {10, true}};
  d.skinMateUnlockDic = {{1, true}, {8, true}};
  d.skinRivalUnlockDic = {{-1, true}, {5, false}};
  d.skinArrowUnlockDic = {{3, true}};
  d.skinShotUnlockDic = {{2, true}, {4, true}, {5, false}};
  d.songInfo["1001"] = SongInfo{true, true, false, 3, 0, 0};
  d.songInfo["1002"] = SongInfo{true, false, true, 1, 2, 3};
  // The id holds a quote, a space and an underscore, and the underscore also separates the parts
  // of store keys such as songInfo_1002_onlyVideo. It must come back exactly as written.
  d.songInfo["it's _odd"] = SongInfo{false, true, false, 0, 0, 7};
  d.songDiff = {{"1001", SongDiff{0}}, {"1002", SongDiff{2}}, {"1003", SongDiff{1}}};
  return d;
}

TEST_F(SaveStoreTest, EverySavedFieldRoundTrips) {
  store().SetInt("114VersionData", 1);  // a store that has had its skin reset already
  SaveData::Instance() = FullRecord();
  DataManager::SaveGameDataToJson();
  SaveData expected = FullRecord();
  expected.songInfo["1002"].onlyVideo = false;  // rebuilt from the song list at each launch, never stored
  EXPECT_EQ(Reload(), expected);
  EXPECT_FALSE(store().HasKey("songInfo_1002_onlyVideo"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveStoreTest, AnEmptyStoreGivesTheDefaultsAndTheSkinReset) {
  SaveData::Instance().skinId = 4;
  SaveData::Instance().skinMateId = 4;
  SaveData::Instance().skinRivalId = 4;
  DataManager::LoadGameDataFromJson();
  const SaveData& d = SaveData::Instance();
  EXPECT_EQ(d.Sumhp, 3);
  EXPECT_EQ(d.Sensitivity, 0.3f);  // not the record's own 0.6
  EXPECT_TRUE(d.musicSwitch);
  EXPECT_TRUE(d.soundSwitch);
  EXPECT_EQ(d.vibrateValue, 50);
  EXPECT_EQ(d.rateDate, DateTime::Min());
  EXPECT_EQ(d.rewardTime, "0001-01-01 00:00:00");
  EXPECT_EQ(d.coin, 0);
  EXPECT_TRUE(d.skinUnlockDic.empty() && d.songInfo.empty() && d.songDiff.empty());
  EXPECT_EQ(d.skinId + d.skinMateId + d.skinRivalId, 0);
  EXPECT_EQ(store().GetInt("114VersionData"), 1);
  // A missing key would give -1 here, so the 0 proves that the reset was written to the store and
  // not just applied to the record.
  EXPECT_EQ(store().GetInt("skinMateId", -1), 0);
}

TEST_F(SaveStoreTest, TheSkinResetRunsOnceAndFlagsAreTrueOnlyWhenOne) {
  store().SetInt("114VersionData", 1);
  store().SetInt("skinId", 6);
  // A missing musicSwitch loads as true, so the false expected below comes from the stored 2
  // itself: it neither counts as set nor falls back to the default.
  store().SetInt("musicSwitch", 2);
  store().SetInt("isRate", 1);
  const SaveData d = Reload();
  EXPECT_EQ(d.skinId, 6);
  EXPECT_FALSE(d.musicSwitch);
  EXPECT_TRUE(d.isRate);
}

TEST_F(SaveStoreTest, AShrunkMapWritesTheNewCountAndLeavesTheOldKeys) {
  store().SetInt("114VersionData", 1);
  SaveData& d = SaveData::Instance();
  for (const char* id : {"a", "b", "c", "d", "e"}) d.songInfo[id].isUnlock = true;
  for (int id = 0; id < 5; ++id) d.skinUnlockDic[id] = true;
  // Entries are numbered from 0 in key order, so this save puts "e" under songInfo_key4. The next
  // one writes a, b and c under 0 to 2 with a count of 3 and leaves 3 and 4 untouched. Loading has
  // to go by the count, or the erased songs would return.
  DataManager::SaveGameDataToJson();
  d.songInfo.erase("d");
  d.songInfo.erase("e");
  d.skinUnlockDic.erase(3);
  d.skinUnlockDic.erase(4);
  DataManager::SaveGameDataToJson();
  EXPECT_EQ(store().GetInt("songInfo_Count"), 3);
  EXPECT_EQ(store().GetString("songInfo_key4"), "e");
  EXPECT_EQ(store().GetInt("songInfo_e_isUnlock"), 1);
  EXPECT_EQ(store().GetInt("skinUnlockDic_Count"), 3);
  EXPECT_EQ(store().GetInt("skinUnlockDic_key4"), 4);
  const SaveData loaded = Reload();
  EXPECT_EQ(loaded.songInfo.size(), 3u);
  EXPECT_EQ(loaded.skinUnlockDic.size(), 3u);
}

TEST_F(SaveStoreTest, TheLegacyFileMovesIntoTheStoreAndReplacesIt) {
  store().SetInt("114VersionData", 1);
  store().SetInt("coin", 999);
  store().SetString("NowPrefab", "scene3_rival");
  store().SetInt("appIsNewcom.example.other", 1);
  // A stale count with no entries behind it, which must give way to the single song of the legacy
  // file.
  store().SetInt("songInfo_Count", 4);
  WriteLegacy(LegacyFile(R"({"coin": 120, "Sumhp": 6, "skinId": 3, "skinMateId": 2, "skinRivalId": 1,
    "skinShotId": 4, "Sensitivity": 0.9, "musicSwitch": false, "vibrateValue": 20, "isAcceptProctol": true,
    "rateDate": "2023-06-01T08:30:00", "skinUnlockDic": {"0": true, "3": true}, "skinRivalUnlockDic": {"1": true},
    "songInfo": {"1002": {"isPlay": true, "isUnlock": true, "star_hard": 2}},
    "songDiff": {"1002": {"DiffValu": 2}}})"));
  DataManager::LoadGameDataFromJson();
  // Copied, because Reload further down overwrites the shared record before the two are compared.
  const SaveData migrated = SaveData::Instance();
  EXPECT_EQ(migrated.skinId, 0);  // the skin reset always follows a migration
  EXPECT_EQ(migrated.skinMateId, 0);
  EXPECT_EQ(migrated.skinRivalId, 0);
  EXPECT_EQ(migrated.skinShotId, 4);
  EXPECT_EQ(migrated.coin, 120);
  EXPECT_EQ(migrated.Sumhp, 6);
  EXPECT_EQ(migrated.Sensitivity, 0.9f);
  EXPECT_FALSE(migrated.musicSwitch);
  EXPECT_EQ(migrated.vibrateValue, 20);
  EXPECT_TRUE(migrated.isAcceptProctol);
  EXPECT_EQ(migrated.rateDate, (DateTime{2023, 6, 1, 8, 30, 0}));
  EXPECT_EQ(migrated.skinUnlockDic, (std::map<std::int32_t, bool>{{0, true}, {3, true}}));
  EXPECT_EQ(migrated.songInfo.at("1002"), (SongInfo{true, true, false, 0, 0, 2}));
  EXPECT_EQ(migrated.songDiff.at("1002").DiffValu, 2);
  EXPECT_FALSE(std::filesystem::exists(legacyFile()));
  EXPECT_FALSE(store().HasKey("NowPrefab"));
  EXPECT_FALSE(store().HasKey("appIsNewcom.example.other"));
  EXPECT_EQ(store().GetInt("114VersionData"), 1);
  EXPECT_EQ(Reload(), migrated);  // the store now holds exactly the migrated record
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveStoreTest, AnUndecodableLegacyFileIsMovedAsideAndTheStoreKept) {
  store().SetInt("114VersionData", 1);
  store().SetInt("coin", 42);
  store().SetInt("skinId", 7);
  store().SetString("NowPrefab", "scene3_rival");
  const std::string garbage = LegacyFile("{\"coin\": 120,");  // a JSON text cut short
  WriteLegacy(garbage);
  DataManager::LoadGameDataFromJson();
  EXPECT_EQ(SaveData::Instance().coin, 42);
  EXPECT_EQ(SaveData::Instance().skinId, 7);
  EXPECT_EQ(store().GetString("NowPrefab"), "scene3_rival");
  EXPECT_FALSE(std::filesystem::exists(legacyFile()));
  std::ifstream aside(legacyFile().string() + ".broken", std::ios::binary);
  std::stringstream kept;
  kept << aside.rdbuf();
  EXPECT_EQ(kept.str(), garbage);
  EXPECT_FALSE(errors.empty());
  // A second broken file does not overwrite the first one set aside.
  WriteLegacy("garbage");
  // The name ending in .broken is taken by now, so this file has to get a numbered one.
  DataManager::LoadGameDataFromJson();
  EXPECT_TRUE(std::filesystem::exists(legacyFile().string() + ".broken1"));
}

TEST_F(SaveStoreTest, AMigratedLegacyFileThatStaysIsNotImportedAgain) {
  const std::string file = LegacyFile(R"({"coin": 120, "songInfo": {"1002": {"isPlay": true}}})");
  WriteLegacy(file);
  DataManager::LoadGameDataFromJson();
  ASSERT_EQ(SaveData::Instance().coin, 120);
  // The file outlived its import (it could not be deleted) and the player went on playing.
  WriteLegacy(file);
  // Both changes would be lost by a second import: coin would fall back to 120 and song 1003 would
  // vanish.
  SaveData::Instance().coin = 300;
  SaveData::Instance().songInfo["1003"].isUnlock = true;
  DataManager::SaveGameDataToJson();
  const SaveData loaded = Reload();
  EXPECT_EQ(loaded.coin, 300);
  EXPECT_TRUE(loaded.songInfo.contains("1003") && loaded.songInfo.at("1003").isUnlock);
  EXPECT_FALSE(std::filesystem::exists(legacyFile()));  // deleting it was tried again
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveStoreTest, ACountBeyondTheStoredEntriesStopsAtTheFirstMissingOne) {
  store().SetInt("114VersionData", 1);
  SaveData& d = SaveData::Instance();
  d.skinUnlockDic = {{2, true}, {5, true}};
  d.skinShotUnlockDic = {{1, true}};
  d.songInfo["1002"].isPlay = true;
  d.songDiff["1002"].DiffValu = 2;
  DataManager::SaveGameDataToJson();
  // A copy, since d refers to the shared record that Reload replaces.
  const SaveData saved = d;
  // A damaged store: counts far beyond the entries that are there, up to the largest there is.
  for (const std::int32_t count : {1000, std::numeric_limits<std::int32_t>::max()}) {
    // The largest count, 2147483647, also rules out a loader that reserves room or loops for the
    // full count when only one or two entries exist.
    for (const char* key : {"skinUnlockDic_Count", "skinShotUnlockDic_Count", "songInfo_Count", "songDiff_Count"}) {
      store().SetInt(key, count);
    }
    ASSERT_EQ(Reload(), saved) << "count " << count;
  }
}

TEST_F(SaveStoreTest, WithoutAStoreTheStateStartsFreshAndSavesAreErrors) {
  engine::Preferences::Close();
  DataManager::LoadGameDataFromJson();
  EXPECT_EQ(SaveData::Instance().Sensitivity, 0.3f);
  EXPECT_EQ(SaveData::Instance().Sumhp, 3);
  // Emptied so that the single error expected below can only come from the save.
  errors.clear();
  DataManager::SaveGameDataToJson();
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace game
