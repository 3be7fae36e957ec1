/*
 * Feeds legacy save text to LegacySave::Decode and compares the SaveData or the error that comes
 * back. The fixture wraps JSON in GZip and then Base64, and Decode has to undo those layers in
 * reverse. A fault in a layer, or a root that is not an object, fails the whole file with a
 * reason, while a single member of the wrong type is skipped and keeps its default.
 */
#include "game/content/LegacySave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/game/content/LegacyFixture.h"

namespace game {
namespace {

using testing_support::Base64;
using testing_support::Gzip;
using testing_support::LegacyFile;

TEST(LegacySaveTest, DecodesEveryMemberAndKeepsDefaultsForTheRest) {
  const std::string json = R"({
    "coin": 120, "Sumhp": 7, "Hp_Video": 2, "musicSwitch": false, "soundSwitch": false,
    "vibrateValue": 0, "caliBrateValue": -35, "rateDate": "2023-06-01T08:30:15.1234567",
    "skinId": 3, "skinMateId": 2, "skinRivalId": 1, "skinArrowNoteId": 4, "skinShotId": 5,
    "isAcceptProctol": true, "isAcceptProctolForAd": true, "isRate": true, "rewardTime": "2023-06-01 09:00:00",
    "Sensitivity": 0.85, "version": 9, "isUpdate": true, "IsReadyGame": true, "OldSongListMd5": "0123abcd",
    "NewSongListMd5": "stale", "MainBtnNum": 0, "unknownMember": [1, 2, 3],
    "skinUnlockDic": {"0": true, "3": true, "7": false}, "skinMateUnlockDic": {"2": true},
    "skinArrowUnlockDic": {"4": true}, "skinShotUnlockDic": {"5": true}, "skinRivalUnlockDic": {"1": true},
    "songInfo": {"1002": {"isPlay": true, "isUnlock": true, "onlyVideo": true, "star_easy": 3, "star_normal": 2,
                          "star_hard": 1},
                 "1010": {"isUnlock": true}},
    "songDiff": {"1002": {"DiffValu": 2}, "1010": {}}
  })";
  std::string error;
  const auto data = LegacySave::Decode(LegacyFile(json), error);
  ASSERT_TRUE(data) << error;
  // Starts from the defaults, so whatever is not set below must come out as a default. That covers
  // NewSongListMd5 and MainBtnNum, which the file does contain, and unknownMember must not disturb
  // the read.
  SaveData expected;
  expected.coin = 120;
  expected.Sumhp = 7;
  expected.Hp_Video = 2;
  expected.musicSwitch = false;
  expected.soundSwitch = false;
  expected.vibrateValue = 0;
  expected.caliBrateValue = -35;
  // The file's seconds are 15.1234567; the fraction is dropped.
  expected.rateDate = DateTime{2023, 6, 1, 8, 30, 15};
  expected.skinId = 3;
  expected.skinMateId = 2;
  expected.skinRivalId = 1;
  expected.skinArrowNoteId = 4;
  expected.skinShotId = 5;
  expected.isAcceptProctol = expected.isAcceptProctolForAd = expected.isRate = true;
  expected.rewardTime = "2023-06-01 09:00:00";
  expected.Sensitivity = 0.85f;
  expected.version = 9;
  expected.isUpdate = expected.IsReadyGame = true;
  expected.OldSongListMd5 = "0123abcd";
  expected.skinUnlockDic = {{0, true}, {3, true}, {7, false}};
  expected.skinMateUnlockDic = {{2, true}};
  expected.skinArrowUnlockDic = {{4, true}};
  expected.skinShotUnlockDic = {{5, true}};
  expected.skinRivalUnlockDic = {{1, true}};
  expected.songInfo["1002"] = SongInfo{true, true, false, 3, 2, 1};  // onlyVideo comes from the song list
  expected.songInfo["1010"] = SongInfo{false, true, false, 0, 0, 0};
  // An empty songDiff entry still creates the song, with DiffValu 1.
  expected.songDiff = {{"1002", SongDiff{2}}, {"1010", SongDiff{1}}};
  EXPECT_EQ(*data, expected);
}

// Skipping works at the innermost level. In skinUnlockDic "x" is no number and 1 is no boolean, so
// key 4 alone survives. Song 1002 is not an object and disappears, while 1003 stays with a default
// star_easy because 2.5 is not an integer.
TEST(LegacySaveTest, MembersOfTheWrongTypeAreSkipped) {
  std::string error;
  const auto data = LegacySave::Decode(
      LegacyFile(R"({"coin": "12", "Sumhp": 5, "vibrateValue": 4294967296, "Sensitivity": 1e300,
                     "musicSwitch": 0, "rateDate": "yesterday", "skinUnlockDic": {"x": true, "2": 1, "4": true},
                     "songInfo": {"1002": 5, "1003": {"star_easy": 2.5}}})"),
      error);
  ASSERT_TRUE(data) << error;
  const SaveData defaults;
  EXPECT_EQ(data->coin, 0);
  EXPECT_EQ(data->Sumhp, 5);
  // 4294967296 is 2^32, which does not fit in 32 bits; cutting it down would give 0 instead of the
  // default.
  EXPECT_EQ(data->vibrateValue, defaults.vibrateValue);
  EXPECT_EQ(data->Sensitivity, defaults.Sensitivity);
  EXPECT_TRUE(data->musicSwitch);
  EXPECT_EQ(data->rateDate, DateTime::Min());
  EXPECT_EQ(data->skinUnlockDic, (std::map<std::int32_t, bool>{{4, true}}));
  EXPECT_EQ(data->songInfo, (std::map<std::string, SongInfo>{{"1003", SongInfo{}}}));
}

TEST(LegacySaveTest, UndecodableFilesAreCleanErrors) {
  const std::string gz = Gzip(R"({"coin": 5})");
  // The rows go through the layers from the outside in. Cutting 6 bytes removes part of the 8-byte
  // GZip trailer, so the compressed data itself is still complete. The corrupt row keeps the
  // 10-byte header and damages what follows. In the last row C3 opens a two-byte UTF-8 sequence
  // that 28 cannot continue.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not Base64", "this is not base64!"},
      {"bad length", Base64(gz).substr(1)},
      {"padding inside", "QQ==" + Base64(gz)},
      {"Base64 of plain JSON", Base64(R"({"coin": 5})")},
      {"truncated GZip", Base64(gz.substr(0, gz.size() - 6))},
      {"bytes after the GZip stream", Base64(gz + "xyz")},
      {"corrupt GZip", Base64(gz.substr(0, 10) + std::string(gz.size() - 10, 'Z'))},
      {"not JSON", LegacyFile("{coin: 5")},
      {"JSON array", LegacyFile("[1, 2]")},
      {"invalid UTF-8", LegacyFile("{\"OldSongListMd5\": \"\xC3\x28\"}")},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so a reason left by an earlier row cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(LegacySave::Decode(c.text, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(LegacySaveTest, LineBreaksAndAByteOrderMarkAroundTheTextAreAccepted) {
  std::string text = LegacyFile(R"({"coin": 77})");
  // The break lands inside the Base64 text, so trimming the ends alone would not be enough.
  text.insert(text.size() / 2, "\r\n");
  std::string error;
  const auto data = LegacySave::Decode("\xEF\xBB\xBF" + text + "\n", error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->coin, 77);
}

TEST(LegacySaveTest, TheFuzzSeedsOfValidFilesDecode) {
  const std::filesystem::path seeds = std::filesystem::path(VANTU_SOURCE_DIR) / "fuzz/corpus/legacy_save";
  int valid = 0;
  std::error_code error;
  // With the error code a missing folder gives an empty loop instead of an exception; the count at
  // the end then fails and prints the reason.
  for (const auto& entry : std::filesystem::directory_iterator(seeds, error)) {
    // Matches at position 0 only, so a name starting with "invalid" is passed over.
    if (entry.path().filename().string().rfind("valid", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string reason;
    EXPECT_TRUE(LegacySave::Decode(text.str(), reason)) << entry.path() << ": " << reason;
    ++valid;
  }
  EXPECT_GT(valid, 0) << seeds << ": " << error.message();
}

}  // namespace
}  // namespace game
