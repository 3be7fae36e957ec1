#pragma once
// Built-in resources: files under one root folder, addressed by a relative path without extension
// ("Sounds/popIn", "Songs/daybreak/daybreak-hard"). Only regular files are read (RegularFile).
#include <cstdint>
#include <filesystem>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
 public:
  /// Extensions tried after the path as it stands, in this order.
  static constexpr std::array<std::string_view, 4> DefaultExtensions = {".json", ".txt", ".png", ".ogg"};

  /// Sets the folder resources are found in (default: the build's resource folder).
  static void SetRoot(std::filesystem::path root);
  /// The folder resources are found in now.
  static const std::filesystem::path& Root();

  /// The file a resource path names: the path as is, then with each extension in turn. Nothing when
  /// no such file exists, or when the path is empty, absolute or climbs out of the root ("..").
  static std::optional<std::filesystem::path> FullPath(
      std::string_view path, std::span<const std::string_view> extensions = DefaultExtensions);
  /// True when FullPath finds a file.
  static bool Exists(std::string_view path);
  /// The whole file as text; nothing when it is missing or unreadable.
  static std::optional<std::string> LoadText(std::string_view path);
  /// The whole file as bytes (FullPath with these extensions); nothing when it is missing or unreadable.
  static std::optional<std::vector<std::uint8_t>> LoadBytes(
      std::string_view path, std::span<const std::string_view> extensions = DefaultExtensions);

  /// Back to the build's resource folder (a class-wide reset).
  static void ResetClassState();
};

}  // namespace engine
