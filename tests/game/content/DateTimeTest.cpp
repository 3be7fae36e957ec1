#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "game/content/SaveData.h"
#include "tests/game/content/FixedZone.h"

namespace game {
namespace {

TEST(DateTimeTest, StoredTextRoundTripsAndRejectsAnythingElse) {
  EXPECT_EQ(DateTime::Min().ToText(), "0001-01-01 00:00:00");
  for (const DateTime t : {DateTime::Min(), DateTime{2024, 2, 29, 23, 59, 59}, DateTime{9999, 12, 31, 0, 0, 0}}) {
    EXPECT_EQ(DateTime::FromText(t.ToText()), t) << t.ToText();
  }
  for (const char* bad : {"", "2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-01-01 24:00:00",
                          "2024-1-01 10:00:00", "2024-01-01T10:00:00", "2024-01-01 10:00:00 ", "0000-01-01 00:00:00"}) {
    EXPECT_FALSE(DateTime::FromText(bad)) << bad;
  }
}

TEST(DateTimeTest, Iso8601TimesWithAZoneAreConvertedToLocalTime) {
  FixedZone zone;
  const struct {
    const char* text;
    std::optional<DateTime> expected;
  } cases[] = {
      {"2024-03-05T10:00:00", DateTime{2024, 3, 5, 10, 0, 0}},
      {"2024-03-05T10:00:00.1234567", DateTime{2024, 3, 5, 10, 0, 0}},
      {"2024-03-05T10:00:00Z", DateTime{2024, 3, 5, 19, 0, 0}},
      {"2024-03-05T20:30:00+01:00", DateTime{2024, 3, 6, 4, 30, 0}},
      {"2024-03-05T01:00:00-0230", DateTime{2024, 3, 5, 12, 30, 0}},
      {"0001-01-01T00:00:00", DateTime::Min()},
      {"2024-03-05", std::nullopt},
      {"2024-03-05T10:00:00+", std::nullopt},
      {"2024-03-05T10:00:00.", std::nullopt},
      {"2024-03-05T10:00:00Zjunk", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTime::FromIso8601(c.text), c.expected) << c.text;
}

TEST(SaveDataTest, DifficultySuffixes) {
  EXPECT_EQ(SaveData::Diff(0), "-easy");
  EXPECT_EQ(SaveData::Diff(1), "");
  EXPECT_EQ(SaveData::Diff(2), "-hard");
  EXPECT_EQ(SaveData::Diff(3), "-easy");
  EXPECT_EQ(SaveData::Diff(-1), "-easy");
}

}  // namespace
}  // namespace game
