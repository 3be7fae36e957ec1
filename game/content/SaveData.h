#pragma once
// The player's progress and settings: one record, loaded at start-up and written back whole by
// DataManager after every change.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game {

/// A local calendar date and wall-clock time, to the second.
struct DateTime {
  std::int32_t year = 1;
  std::int32_t month = 1;
  std::int32_t day = 1;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;

  /// The earliest date, 0001-01-01 00:00:00 (the value of a date never set).
  static DateTime Min() { return DateTime{}; }
  /// The device's current local time.
  static DateTime Now();
  /// The stored text form, local time "yyyy-MM-dd HH:mm:ss".
  std::string ToText() const;
  /// Reads the stored text form; nothing when the text is not exactly a valid date and time.
  static std::optional<DateTime> FromText(std::string_view text);
  /// Reads an ISO 8601 date-time ("2024-03-05T10:00:00", fractions of a second dropped); a time
  /// with a zone ("Z", "+01:00") is converted to local time, one without is taken as local.
  static std::optional<DateTime> FromIso8601(std::string_view text);

  auto operator<=>(const DateTime&) const = default;
};

/// Progress on one song, by song id.
struct SongInfo {
  bool isPlay = false;     ///< started at least once
  bool isUnlock = false;
  bool onlyVideo = false;  ///< unlocked only by a rewarded ad; rebuilt from the song list, never stored
  std::int32_t star_easy = 0;  ///< best star counts by difficulty
  std::int32_t star_normal = 0;
  std::int32_t star_hard = 0;

  bool operator==(const SongInfo&) const = default;
};

/// The chosen difficulty of one song: 0 easy, 1 normal, 2 hard.
struct SongDiff {
  std::int32_t DiffValu = 1;

  bool operator==(const SongDiff&) const = default;
};

class SaveData {
 public:
  /// The single record, made on first use; it lives for the whole run.
  static SaveData& Instance();
  /// Back to a fresh record (a class-wide reset).
  static void ResetClassState();
  /// The chart-name suffix of a difficulty value: 2 "-hard", 1 "", anything else "-easy".
  static std::string Diff(std::int32_t value);

  bool isUpdate = false;  ///< carried, never used
  std::int32_t version = 0;  ///< carried, never used
  std::int32_t coin = 0;
  std::string NewSongListMd5;              ///< announced by the server this run; not stored
  std::int32_t NewOnlineMd5_Priority = 0;  ///< server song-list priority this run; not stored
  std::string OldSongListMd5;              ///< last announced song-list MD5 the menu has seen
  std::int32_t CurclientMd5_Priority = 0;  ///< priority of the built-in song list; not stored
  std::int32_t Sumhp = 3;                  ///< health points owned
  std::int32_t Hp_Video = 0;               ///< rewarded-ad views toward an extra health point
  std::int32_t MainBtnNum = 2;             ///< not stored
  bool musicSwitch = true;
  bool soundSwitch = true;
  std::int32_t vibrateValue = 50;  ///< 0..100, 0 = off
  std::int32_t caliBrateValue = 0;  ///< audio latency offset in ms
  DateTime rateDate;                ///< when the rating prompt was last closed
  std::int32_t skinId = 0;
  std::int32_t skinMateId = 0;
  std::int32_t skinRivalId = 0;
  std::int32_t skinArrowNoteId = 0;
  std::int32_t skinShotId = 0;
  bool isAcceptProctol = false;
  bool isAcceptProctolForAd = false;
  bool isRate = false;
  std::string rewardTime;  ///< date-time text of the last daily reward
  float Sensitivity = 0.6f;  ///< slider value 0..1
  std::map<std::int32_t, bool> skinUnlockDic;  ///< skin id -> unlocked, per skin kind
  std::map<std::int32_t, bool> skinMateUnlockDic;
  std::map<std::int32_t, bool> skinArrowUnlockDic;
  std::map<std::int32_t, bool> skinShotUnlockDic;
  std::map<std::int32_t, bool> skinRivalUnlockDic;
  std::map<std::string, SongInfo> songInfo;  ///< by song id
  std::map<std::string, SongDiff> songDiff;  ///< by song id
  bool IsReadyGame = false;  ///< carried, never used

  bool operator==(const SaveData&) const = default;
};

}  // namespace game
