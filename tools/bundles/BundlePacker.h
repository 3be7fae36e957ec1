#pragma once
// Packs assets into a bundle file as the engine reads them (engine/assets/AssetBundle): a zip
// archive holding the assets under their names and "manifest.json", {"assets": {name: kind}}.
// A sprite sheet is two entries, NAME.png and NAME.json, listed once as NAME. Entries keep the given
// order and carry one fixed time, so the same assets give the same bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct PackedAsset {
  std::string name;   ///< the name the game asks for ("Vocals.ogg", "streetlight-hard")
  std::string kind;   ///< a manifest kind: "text", "audio", "sprite", ...
  std::string bytes;   ///< a sprite sheet's picture
  std::string atlas = {};  ///< a sprite sheet's frames (its ".json"); empty for other kinds
};

/// Writes the bundle (replacing the file, creating its folder); returns an error text, empty on
/// success. Refuses an empty, absolute or dotted name, a repeated one (a sheet's entries count), and
/// "manifest.json".
std::string PackBundle(const std::filesystem::path& file, const std::vector<PackedAsset>& assets);

}  // namespace tools

namespace tools {

/// Writes every asset the manifest of a bundle lists into `folder`, each under its name (a sheet as
/// NAME.png and NAME.json; the content check reads songs back this way); returns an error text, empty on success.
std::string UnpackBundle(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace tools
