#pragma once
// A resource folder for one test or benchmark: the built resources with this tree's panel prefabs
// and play screen over them, so a build that reuses another build's content still shows its own panels.
#include <filesystem>
#include <system_error>

namespace tools {

/// Links every entry of `from` into `into`; a folder linked whole is opened up into links of its
/// entries where `from` has a folder of the same name.
inline void Overlay(const std::filesystem::path& into, const std::filesystem::path& from) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_symlink(into, error)) {
    const fs::path target = fs::read_symlink(into, error);
    fs::remove(into, error);
    fs::create_directory(into, error);
    for (const auto& entry : fs::directory_iterator(target, error))
      fs::create_symlink(entry.path(), into / entry.path().filename(), error);
  } else if (!fs::exists(into, error)) {
    fs::create_directory(into, error);
  }
  for (const auto& entry : fs::directory_iterator(from, error)) {
    const fs::path to = into / entry.path().filename();
    if (entry.is_directory(error) && fs::is_directory(to, error)) {
      Overlay(to, entry.path());
    } else {
      fs::remove(to, error);
      fs::create_symlink(entry.path(), to, error);
    }
  }
}

/// Makes `folder` the built resources (`built`) with the panel prefabs and the play screen of
/// `sourceDir` over them.
inline void OverlayPanelPrefabs(const std::filesystem::path& folder, const std::filesystem::path& built,
                                const std::filesystem::path& sourceDir) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  Overlay(folder, built);
  Overlay(folder / "UIPanel", sourceDir / "assets/prefabs/UIPanel");
  Overlay(folder / "Prefabs", sourceDir / "assets/prefabs");
}

}  // namespace tools
