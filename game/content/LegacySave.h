#pragma once
// The save file of older versions: Base64 text of a GZip stream of UTF-8 JSON, one object whose
// members are named after the fields of SaveData.
#include <optional>
#include <string>
#include <string_view>

#include "game/content/SaveData.h"

namespace game {

class LegacySave {
 public:
  /// Decodes the whole file text into a fresh record (constructor defaults, then the members
  /// present). Nothing, with the reason in `error`, when any stage fails. Members of the wrong
  /// type are skipped with a warning; the values that live only for one run are not taken.
  static std::optional<SaveData> Decode(std::string_view fileText, std::string& error);
};

}  // namespace game
