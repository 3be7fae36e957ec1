// The built-in song list, its version file and the sound effects as the build generated them.
#include "tests/tools/music/GeneratedContent.h"
#include "tools/common/Files.h"
#include "engine/platform/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tools::music::test {
namespace {

TEST(GeneratedSongList, HoldsTheSongsOfBothListsInCatalogueOrderWithTheTwelveKeys) {
  std::string error;
  const auto list = tools::ReadJsonFile(ResourceDir() / "GameData/SongList.json", error);
  ASSERT_TRUE(list) << error;
  ASSERT_TRUE(list->is_array());
  const std::vector<std::string> keys = {"id",    "scene",    "player2",  "player1", "song",       "isHot",
                                         "isNew", "heroSkin", "mateSkin", "tag",     "unlockType", "unlockNum"};
  std::vector<std::string> ids;
  for (const auto& entry : *list) {
    // The right number of keys, together with each expected key being present, leaves no room for
    // an extra one.
    ASSERT_EQ(entry.size(), keys.size()) << entry.dump();
    for (const auto& key : keys) EXPECT_TRUE(entry.contains(key)) << key << " in " << entry.dump();
    EXPECT_TRUE(entry["tag"].is_string());
    EXPECT_TRUE(entry["unlockType"].is_string());
    // An id may be written as a string or a number. Dumping the number 1001 gives the same text as
    // the string, so both forms compare alike below.
    ids.push_back(entry["id"].is_string() ? entry["id"].get<std::string>() : entry["id"].dump());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"1001", "1002", "1003", "1012", "1020", "1030", "1034", "1067", "1090"}));
  EXPECT_EQ((*list)[0]["song"], "tutorial");
  EXPECT_EQ((*list)[0]["player2"], "mate");
  EXPECT_EQ((*list)[4]["tag"], "smoker");
  EXPECT_EQ((*list)[5]["unlockType"], "video");
  EXPECT_EQ((*list)[8]["heroSkin"], 1);
}

TEST(GeneratedSongList, VersionFileCarriesTheListsMd5AndPriorityOne) {
  // A published digest tests the hash function itself first. Without it, a wrong Md5Hex used on
  // both sides could still agree with itself.
  EXPECT_EQ(engine::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The digest covers the file's raw bytes, not its parsed content, so a change in spacing alone
  // needs a new version file.
  const auto bytes = tools::ReadFile(ResourceDir() / "GameData/SongList.json");
  ASSERT_TRUE(bytes);
  std::string error;
  const auto version = tools::ReadJsonFile(ResourceDir() / "GameData/Version.json", error);
  ASSERT_TRUE(version) << error;
  EXPECT_EQ(version->at("VersionMd5"), engine::Md5Hex(*bytes));
  EXPECT_TRUE(version->at("priority").is_number_integer());
  EXPECT_EQ(version->at("priority"), 1);
}

TEST(GeneratedSounds, EveryClipIsAShortAudibleDistinctSound) {
  const std::vector<std::string> clips = {"menuConfirm", "count3",   "count2",         "count1",   "countGo",
                                          "menuClick",   "menuCancel", "vantu_loss_sfx",
                                          "unlock_song", "popIn",    "popOut",         "noteMiss", "star_01",
                                          "star_02",     "star_03",  "game_spinner_rotating", "spin_reward"};
  std::vector<std::vector<float>> decoded;
  for (const std::string& clip : clips) {
    SCOPED_TRACE(clip);
    const auto track = DecodeOgg(ResourceDir() / "Sounds" / (clip + ".ogg"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->rate, 48000);
    EXPECT_GT(track->Seconds(), 0.02);
    EXPECT_LT(track->Seconds(), 3.0);
    float peak = 0;
    for (const float s : track->mono) peak = std::max(peak, std::fabs(s));
    // The lower bound rejects a clip that is nearly silent, and the upper one a clip whose decoded
    // samples overshoot full scale.
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
    // Samples are compared exactly with those of each earlier clip. A clip that fails to decode
    // ends the test, so decoded[i] is the sound of clips[i].
    for (size_t i = 0; i < decoded.size(); ++i) EXPECT_NE(decoded[i], track->mono) << "same sound as " << clips[i];
    decoded.push_back(track->mono);
  }
}

TEST(GeneratedSounds, TheCalibrationBeatClicksEveryHalfSecondAndLoopsOnItsGrid) {
  const auto track = DecodeOgg(ResourceDir() / "Sounds/soundTest.ogg");
  ASSERT_TRUE(track);
  ASSERT_EQ(track->mono.size(), size_t{8 * 48000});  // 16 beats: a loop ends where a beat would fall
  // Largest absolute sample from one time in seconds up to, but not including, another. It does no
  // bounds check and relies on the exact length asserted above: the latest window ends at 7.5 +
  // 0.49 = 7.99 s of the 8 s.
  const auto peak = [&](double from, double to) {
    float p = 0;
    for (auto i = static_cast<size_t>(from * 48000); i < static_cast<size_t>(to * 48000); ++i) p = std::max(p, std::fabs(track->mono[i]));
    return p;
  };
  for (int beat = 0; beat < 16; ++beat) {
    SCOPED_TRACE(beat);
    // Beat 3 falls at 1.5 s, so the track must be quiet from 1.49 to 1.50 s, loud within 1.50 to
    // 1.51 s, and silent again from 1.60 to 1.99 s. For beat 0 the window before the beat is
    // empty, and its peak is 0.
    const double at = beat * 0.5;
    // Quiet up to the beat (but for the encoder's faint pre-echo): the click starts on it.
    EXPECT_LT(peak(std::max(0.0, at - 0.01), at), 0.05f);
    EXPECT_GT(peak(at, at + 0.01), 0.2f);
    EXPECT_LT(peak(at + 0.1, at + 0.49), 0.01f);
  }
}

TEST(GeneratedSounds, MenuThemeIsAWholeNumberOfBarsThatLoopsWithoutASeam) {
  const auto theme = DecodeOgg(ResourceDir() / "Sounds/menuTheme.ogg");
  ASSERT_TRUE(theme);
  EXPECT_GE(theme->Seconds(), 30.0);
  const double beats = theme->Seconds() * 120 / 60;  // the theme's tempo
  // Four beats make a bar: 32 s at this tempo is 64 beats, or 16 bars. The tolerance is a
  // thousandth of a bar, which is 2 ms.
  EXPECT_NEAR(beats / 4, std::round(beats / 4), 1e-3);
  // The tail is folded onto the start, so the first sample continues the last one and the
  // loop starts in the middle of the music rather than in silence.
  const size_t n = theme->mono.size();
  float typicalStep = 0, opening = 0;
  // The largest jump between neighbouring samples over 4800 steps from the middle is the yardstick
  // for the seam. The jump from the last sample to the first may exceed it by no more than 0.01.
  for (size_t i = n / 2; i < n / 2 + 4800; ++i) typicalStep = std::max(typicalStep, std::fabs(theme->mono[i + 1] - theme->mono[i]));
  // The first 480 samples are the opening 10 ms at 48 kHz.
  for (size_t i = 0; i < 480; ++i) opening = std::max(opening, std::fabs(theme->mono[i]));
  EXPECT_LE(std::fabs(theme->mono[0] - theme->mono[n - 1]), typicalStep + 0.01f);
  EXPECT_GT(opening, 0.01f);
}

}  // namespace
}  // namespace tools::music::test
