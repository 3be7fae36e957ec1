#pragma once
// The network time: the reading of a time site's "Date" header.
#include <optional>
#include <string_view>

#include "game/content/SaveData.h"

namespace game {

class NetworkTool {
 public:
  /// A "Date" header as local time: "ddd, dd MMM yyyy HH:mm:ss" followed by "GMT" or a "+0…"
  /// offset (both read as universal time), else an ISO 8601 or an offset date; nothing otherwise.
  static std::optional<DateTime> ParseDateHeader(std::string_view text);
};

}  // namespace game
