#pragma once
// Where the game keeps its persistent data: one directory per user, created on demand.
#include <filesystem>
#include <string_view>

namespace engine {

class DataPaths {
 public:
  /// Chooses the data directory: `dataDir` when not empty (from --data-dir), else
  /// $XDG_DATA_HOME/vantu when that is an absolute path, else $HOME/.local/share/vantu; creates it.
  /// False, with an error logged, when no directory can be chosen or created.
  static bool Init(std::string_view dataDir = {});
  /// The directory chosen by Init (empty before it).
  static const std::filesystem::path& DataDir();
  /// The preferences store file, "prefs.sqlite3" in the data directory.
  static std::filesystem::path PreferencesFile();
  /// The settings file, "settings.json" in the data directory.
  static std::filesystem::path SettingsFile();

  /// The directory Init would choose for `dataDir` and the given environment values (null = unset).
  static std::filesystem::path Choose(std::string_view dataDir, const char* xdgDataHome, const char* home);
};

}  // namespace engine
