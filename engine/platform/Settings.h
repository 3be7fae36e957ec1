#pragma once
// Settings of the installation (server addresses, probe and time sites, ad identifiers, limits on
// untrusted content): compiled-in
// defaults, overridden by settings.json in the data directory and then by --set key=value.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings {
 public:
  /// Restores the defaults, reads `file` over them and applies `overrides` ("key=value" each).
  /// A missing file keeps the defaults; a malformed file or override is logged as an error and
  /// ignored. False when anything was ignored.
  static bool Load(const std::filesystem::path& file, const std::vector<std::string>& overrides = {});
  /// Restores the compiled-in defaults.
  static void Reset();
  /// Applies one "key=value" override: text as is, "true"/"false" (or 1/0) for a switch,
  /// a whole number from 1 for a count, comma-separated addresses for a list. False, with an error logged, when it is not valid.
  static bool Apply(std::string_view assignment);

  /// The value of a text setting ("" when unknown or not a text).
  static std::string GetString(std::string_view key);
  /// The value of a switch (false when unknown or not a switch).
  static bool GetBool(std::string_view key);
  /// The value of a count (0 when unknown or not a count).
  static std::uint64_t GetCount(std::string_view key);
  /// The value of a list setting (empty when unknown or not a list).
  static std::vector<std::string> GetStringList(std::string_view key);
};

}  // namespace engine
