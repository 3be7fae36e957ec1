#pragma once
// A list of bundles to pack from files the content generators wrote: each bundle names its path in
// the content-server tree and its entries, each entry its name in the bundle, its manifest kind and
// the file it is read from, looked up in a row of source folders (the first that holds it wins).
//
//   [{"path": "VantuS/Vantu2/V1.0.8/scene7_rival",
//     "entries": [{"name": "scene7_rival", "kind": "prefab", "source": "scene7_rival.json"},
//                 {"name": "Stage/scene7/set", "kind": "spritesheet", "source": "Stage/scene7/set"},
//                 {"name": "rival_sprite", "kind": "controller", "source": "Stage/rival.controller"}]}]
//
// A spritesheet's source is the sheet's path without extension: its ".png" and ".json" are read
// (both from the same folder). Without "source", a spritesheet is read from its name, a sprite from
// its name plus ".png"; other kinds need one.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/bundles/BundlePacker.h"

namespace tools {

struct ListedBundle {
  std::string path;  ///< relative to the content-server tree
  std::vector<PackedAsset> assets;
};

/// Reads the list and every source file it names. An error names the list, the bundle and the
/// entry: malformed JSON, a missing field, an unknown kind, an unsafe bundle path, a source found in
/// none of the folders, or a text, prefab or controller source that is not JSON.
engine::Result<std::vector<ListedBundle>> ReadBundleList(const std::filesystem::path& list,
                                                         const std::vector<std::filesystem::path>& from);

/// Reads the list and packs every bundle under `tree`; the error of the first that fails.
engine::Result<void> PackBundleList(const std::filesystem::path& list, const std::vector<std::filesystem::path>& from,
                                    const std::filesystem::path& tree);

}  // namespace tools
