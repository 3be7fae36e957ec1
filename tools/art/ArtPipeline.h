#pragma once
// The art build from descriptions to files: every sprite as "<name>.png", every sheet as
// "<name>.png" + "<name>.json" (atlas), every contact sheet as "<name>.png", every table as "<name>.json".
#include "tools/art/ArtBook.h"
#include "tools/art/Surface.h"

#include <filesystem>
#include <map>
#include <string>

namespace tools::art {

/// The drawn sprites by name; the map owns the images.
using ImageSet = std::map<std::string, Surface>;

/// Draws every sprite of the book; false and `error` at the first malformed one.
bool DrawAll(const ArtBook& book, ImageSet& images, std::string& error);
/// Packs the sprites a sheet includes into one image and its atlas JSON
/// {"frames": {name: {"x","y","w","h","pivotX","pivotY"}}, "meta": {...}}; false when none match.
bool BuildSheet(const SheetDesc& sheet, const ArtBook& book, const ImageSet& images, Surface& image,
                nlohmann::ordered_json& atlas, std::string& error);
/// Lays the included sprites out on a labelled, checkered grid for review.
Surface BuildContactSheet(const ContactDesc& contact, const ImageSet& images, std::string& error);
/// The frame names of a sheet's atlas: the sprite names without the sheet's "trim" prefix.
std::string FrameName(const SheetDesc& sheet, const std::string& sprite);
/// Checks every frame of every controller: "sheet#frame" must name a frame of a sheet of the book
/// and a plain name a drawn sprite; a built-in controller may not use what only bundles hold.
bool CheckControllers(const ArtBook& book, const ImageSet& images, std::string& error);
/// Runs the whole build: what the description files marked "output": "bundle" goes into
/// `bundleDir` (refused when it is empty), the rest into `outDir`; false and `error` on the first
/// failure. Drawing and writing run on up to `jobs` threads; the files are the same for any count.
bool BuildArt(const ArtBook& book, const std::filesystem::path& outDir, const std::filesystem::path& bundleDir,
              int jobs, std::string& error);

}  // namespace tools::art
