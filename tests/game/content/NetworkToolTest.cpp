#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/content/NetworkTool.h"
#include "tests/game/content/FixedZone.h"

namespace game {
namespace {

// The time site's "Date" header read as universal time (GMT or a "+0" offset) or by the general
// reading, and given in local time (nine hours east here).
TEST(NetworkTool, TheDateHeaderGivesTheSameInstantWhateverItsZoneMarker) {
  FixedZone zone;
  const DateTime nineteen{2024, 3, 5, 19, 0, 0};
  const struct {
    const char* header;
    std::optional<DateTime> local;
  } cases[] = {
      {"Tue, 05 Mar 2024 10:00:00 GMT", nineteen},
      {"Tue, 05 Mar 2024 10:00:00 +0000", nineteen},
      {"Tue, 05 Mar 2024 10:00:00 GMT+0000", nineteen},
      {"Tue, 05 Mar 2024 11:30:00 +01:30", nineteen},
      {"Tue, 05 Mar 2024 05:00:00 -0500", nineteen},
      {"Tue, 05 Mar 2024 10:00:00 UTC", nineteen},
      {"2024-03-05T10:00:00Z", nineteen},
      {"  tue, 5 mar 2024 10:00:00 gmt ", nineteen},
      {"Sun, 31 Dec 2023 20:00:00 GMT", DateTime{2024, 1, 1, 5, 0, 0}},
      {"Wed, 05 Mar 2024 10:00:00 GMT", std::nullopt},  // the day name is not the date's
      {"Wed, 31 Apr 2024 10:00:00 GMT", std::nullopt},
      {"Tue, 05 Mar 2024 10:00 GMT", std::nullopt},
      {"Tue, 05 Mar 2024 10:00:00 +0000 junk", std::nullopt},
      {"Tue, 05 Mar 2024 10:00:00 EST", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> read = NetworkTool::ParseDateHeader(c.header);
    EXPECT_EQ(read, c.local) << "\"" << c.header << "\" read as " << (read ? read->ToText() : "nothing");
  }
}

}  // namespace
}  // namespace game
