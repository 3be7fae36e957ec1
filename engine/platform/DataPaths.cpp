/*
 * Picks the data directory and hands out file paths inside it. Init gets a candidate from Choose,
 * creates it and stores it in the static path that the getters read. Init must come first: until
 * then the file getters return bare names, relative to the working directory.
 */
#include "engine/platform/DataPaths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::filesystem::path& Chosen() {
  static std::filesystem::path dir;
  return dir;
}
}  // namespace

std::filesystem::path DataPaths::Choose(std::string_view dataDir, const char* xdgDataHome, const char* home) {
  if (!dataDir.empty()) return std::filesystem::path(dataDir);
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdgDataHome != nullptr && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / "vantu";
  }
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".local" / "share" / "vantu";
  return {};
}

bool DataPaths::Init(std::string_view dataDir) {
  std::filesystem::path dir = Choose(dataDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (dir.empty()) {
    Log::Error("Data directory: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // create_directories returns false for a directory that already exists, so success is judged by
  // the error code and this test instead.
  if (error || !std::filesystem::is_directory(dir)) {
    Log::Error("Data directory: cannot create " + dir.string() + ": " + error.message());
    return false;
  }
  // Made absolute so that a later change of working directory does not move the data.
  Chosen() = std::filesystem::absolute(dir, error);
  if (error) Chosen() = dir;
  return true;
}

const std::filesystem::path& DataPaths::DataDir() { return Chosen(); }

std::filesystem::path DataPaths::PreferencesFile() { return Chosen() / "prefs.sqlite3"; }

std::filesystem::path DataPaths::SettingsFile() { return Chosen() / "settings.json"; }

}  // namespace engine
