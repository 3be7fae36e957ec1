#pragma once
// Checks of the pipeline's output against the limits the game reads content with (the defaults of
// engine::ContentLimits): content the game would refuse fails the build here, with the reason.
#include <cstdint>
#include <filesystem>
#include <string>

namespace tools {

/// Why a picture of `width` x `height` pixels is past image_max_pixels; empty when it fits.
std::string CheckImageSize(const std::string& what, std::uint64_t width, std::uint64_t height);
/// Checks every prefab "*.json" below `folder`, known to the game by the resource path
/// "<prefix>/<path below folder, without .json>": how deep its objects nest and how many objects
/// one instance makes, inclusions of prefabs of the folder followed. Why the first one is past
/// prefab_max_depth or prefab_max_objects (or unreadable, or includes itself); empty when all fit.
std::string CheckPrefabs(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace tools
