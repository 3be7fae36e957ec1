/*
 * Holds the one in-memory player record and the calendar type its dates use. Text becomes a
 * DateTime in two stages: small cursor readers take fixed-width fields and move `at` only past
 * what they accepted, then IsValid checks the ranges, so a caller gets a real date or nothing.
 * Times with a zone go through a day count to universal seconds and come back as local time.
 */
#include "game/content/SaveData.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace game {
namespace {

bool IsLeap(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table is indexed with month - 1, so the month must already be 1..12; IsValid tests it
  // before calling here.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool IsValid(const DateTime& t) {
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
         t.second >= 0 && t.second < 60;
}

// Reads exactly `digits` decimal digits at `at`, advancing it.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t digits, std::int32_t& out) {
  if (at + digits > text.size()) return false;
  // On failure `at` stays put but `out` may hold the digits read so far ("2x" leaves 2), so
  // callers drop the whole DateTime.
  out = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  at += digits;
  return true;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// "yyyy-MM-dd" then `separator` then "HH:mm:ss", from `at`.
bool ReadDateAndTime(std::string_view text, std::size_t& at, bool (*separator)(char), DateTime& t) {
  if (!ReadNumber(text, at, 4, t.year) || !Expect(text, at, '-') || !ReadNumber(text, at, 2, t.month) ||
      !Expect(text, at, '-') || !ReadNumber(text, at, 2, t.day)) {
    return false;
  }
  if (at >= text.size() || !separator(text[at])) return false;
  ++at;
  return ReadNumber(text, at, 2, t.hour) && Expect(text, at, ':') && ReadNumber(text, at, 2, t.minute) &&
         Expect(text, at, ':') && ReadNumber(text, at, 2, t.second);
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last. For 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<DateTime> FromTm(const std::tm& tm) {
  DateTime t{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  // std::tm allows second 60 for a leap second; IsValid refuses it, so such a time yields nothing.
  if (!IsValid(t)) return std::nullopt;
  return t;
}

}  // namespace

SaveData& SaveData::Instance() {
  static SaveData instance;
  return instance;
}

std::string SaveData::Diff(std::int32_t value) {
  switch (value) {
    case 2: return "-hard";
    case 1: return "";
    default: return "-easy";
  }
}

DateTime DateTime::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return Min();
  return FromTm(local).value_or(Min());
}

std::string DateTime::ToText() const {
  char text[64];
  // Zero padding keeps the widths FromText demands: Min() gives "0001-01-01 00:00:00".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

std::optional<DateTime> DateTime::FromText(std::string_view text) {
  DateTime t;
  std::size_t at = 0;
  // Text left over after the seconds is refused here, whereas FromIso8601 goes on to read a
  // fraction and a zone.
  if (!ReadDateAndTime(text, at, [](char c) { return c == ' '; }, t) || at != text.size() || !IsValid(t)) {
    return std::nullopt;
  }
  return t;
}

std::optional<DateTime> DateTime::FromIso8601(std::string_view text) {
  DateTime t;
  std::size_t at = 0;
  if (!ReadDateAndTime(text, at, [](char c) { return c == 'T' || c == 't' || c == ' '; }, t) || !IsValid(t)) {
    return std::nullopt;
  }
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start) return std::nullopt;
  }
  if (at == text.size()) return t;  // no zone: already local
  std::int32_t offsetMinutes = 0;
  if (text[at] == 'Z' || text[at] == 'z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const std::int32_t sign = text[at] == '-' ? -1 : 1;
    ++at;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    if (!ReadNumber(text, at, 2, hours)) return std::nullopt;
    if (at < text.size() && text[at] == ':') ++at;
    if (at < text.size() && !ReadNumber(text, at, 2, minutes)) return std::nullopt;
    if (hours > 23 || minutes > 59) return std::nullopt;
    // "+0130" and "+01:30" both give 90, and "-01:30" gives -90.
    offsetMinutes = sign * (hours * 60 + minutes);
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // Local time is universal time plus the offset, so the offset is subtracted: 10:00:00+01:00 is
  // 09:00 universal. localtime_r then applies the device's zone, which may change the date too.
  const std::int64_t utc = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
                           t.second - std::int64_t{offsetMinutes} * 60;
  const auto seconds = static_cast<std::time_t>(utc);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return FromTm(local);
}

// Assigns into the existing object, so references from Instance() stay valid and see the fresh
// values.
void SaveData::ResetClassState() { Instance() = SaveData{}; }

}  // namespace game
