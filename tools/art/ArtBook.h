#pragma once
// The art descriptions of assets/art/ read into plain sprite, sheet and table records, with every
// template ("each" axes, "$var" values, "{var}" names, "use" of shared groups) already expanded.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tools::art {

using Json = nlohmann::ordered_json;

/// One picture to draw: its resource name (no extension), size in pixels and shape list.
struct SpriteDesc {
  std::string name;
  bool bundle = false;  ///< written to the bundle folder (its file said "output": "bundle")
  bool file = true;     ///< written as its own PNG; false: only inside sheets and contact sheets
  int width = 0;
  int height = 0;
  double pivotX = 0.5;  ///< fraction of the width, from the left edge
  double pivotY = 0.5;  ///< fraction of the height, from the top edge
  Json shapes;          ///< array of shape nodes, fully expanded
};

/// A sprite sheet: every sprite whose name starts with one of `prefixes`, packed into one PNG + atlas.
struct SheetDesc {
  std::string name;
  bool bundle = false;
  std::vector<std::string> prefixes;
  int padding = 2;
  int maxWidth = 1024;
  std::string trim;          ///< cut from the front of frame names ("Stage/Chars/rival/" gives "idle_0")
  double pixelsPerUnit = 100;
  bool crop = false;         ///< frames cut to their drawn pixels; the pivot keeps the same spot
};

/// A review picture: the matching sprites laid out on a grid, each on a checkered cell.
struct ContactDesc {
  std::string name;
  bool bundle = false;
  std::vector<std::string> prefixes;
  int cell = 144;
  int columns = 12;
};

/// A JSON file written as it stands; every string in it that starts with "Game/", "Font/" or
/// "UIPanel/" must be the name of a sprite (so tables never point at missing art).
struct TableDesc {
  std::string name;
  bool bundle = false;
  Json content;
};

/// An animation controller written as "<name>.controller": `content` is the engine's controller JSON
/// with every frame list expanded to "sheet#frame" names (checked against the sheets when written).
struct ControllerDesc {
  std::string name;  ///< resource path; the controller's own name is its last part
  bool bundle = false;
  Json content;
};

struct ArtBook {
  std::vector<SpriteDesc> sprites;
  std::vector<SheetDesc> sheets;
  std::vector<ContactDesc> contacts;
  std::vector<TableDesc> tables;
  std::vector<ControllerDesc> controllers;
};

/// One parsed description file and the name it is reported under.
struct ArtSource {
  std::string origin;
  Json document;
};

/// Reads every *.json file of `dir` (in file-name order) and expands it; false and `error` on failure.
bool LoadArtBook(const std::filesystem::path& dir, ArtBook& book, std::string& error);
/// Expands already parsed documents: shared "vars", "lists" and "groups" first, then the rest.
bool ExpandArtBook(const std::vector<ArtSource>& sources, ArtBook& book, std::string& error);
/// True when a sprite name is a safe relative resource path ("Game/Notes/default/0_note").
bool IsResourceName(const std::string& name);

}  // namespace tools::art
