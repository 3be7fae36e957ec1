/*
 * Turns a JSON list of bundles into packed bundle files. ReadBundleList checks the list entry by
 * entry, finds each source in the given folders and loads its bytes into memory; PackBundleList
 * then hands every bundle to PackBundle. Errors travel as text that grows on the way: list, then
 * bundle path, then entry name. The first error ends the work.
 */
#include "tools/bundles/BundleList.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string_view>

#include "tools/common/Files.h"

namespace tools {
namespace {

// The kinds an entry may name; another one is refused before its source is looked up.
constexpr std::array<std::string_view, 7> kKinds = {"text", "audio", "sprite", "spritesheet", "controller", "prefab", "video"};

// Goes through the path component by component, so a name that merely contains dots, such as
// "a..b", passes while "a/../b" does not. A trailing slash gives an empty last component: "a/b/"
// is refused.
bool PlainRelative(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  for (const auto& part : std::filesystem::path(path))
    if (part == "." || part == ".." || part.empty()) return false;
  return true;
}

/// The first folder holding every one of `files` (relative paths), or nothing.
std::optional<std::filesystem::path> FolderHolding(const std::vector<std::filesystem::path>& from,
                                                   const std::vector<std::string>& files) {
  // Every file must be in the same folder: with set.png only in the first folder and both set.png
  // and set.json in the second, the second is chosen. This keeps a sheet's picture and frames from
  // being mixed from two folders.
  for (const auto& folder : from) {
    bool all = true;
    for (const std::string& file : files) all = all && std::filesystem::is_regular_file(folder / file);
    if (all) return folder;
  }
  return std::nullopt;
}

// A field of another type, such as a number, counts as missing, so callers have one case to
// handle.
std::optional<std::string> Text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

engine::Result<std::vector<ListedBundle>> ReadBundleList(const std::filesystem::path& list,
                                                         const std::vector<std::filesystem::path>& from) {
  std::string error;
  const auto json = ReadJsonFile(list, error);
  if (!json) return engine::Error{error};
  const std::string where = list.string();
  if (!json->is_array()) return engine::Error{where + ": a bundle list is a JSON array of bundles"};

  std::vector<ListedBundle> bundles;
  for (const auto& listed : *json) {
    const auto path = listed.is_object() ? Text(listed, "path") : std::nullopt;
    if (!path || !PlainRelative(*path))
      return engine::Error{where + ": every bundle needs a \"path\", relative to the content tree, without \"..\""};
    const std::string bundleWhere = where + ": " + *path;
    const auto entries = listed.find("entries");
    // An empty array is refused as well, so every bundle that gets through has at least one asset.
    if (entries == listed.end() || !entries->is_array() || entries->empty())
      return engine::Error{bundleWhere + ": no \"entries\""};

    ListedBundle bundle{*path, {}};
    for (const auto& entry : *entries) {
      const auto name = entry.is_object() ? Text(entry, "name") : std::nullopt;
      const auto kind = entry.is_object() ? Text(entry, "kind") : std::nullopt;
      if (!name || !kind) return engine::Error{bundleWhere + ": every entry needs a \"name\" and a \"kind\""};
      const std::string entryWhere = bundleWhere + ": " + *name;
      if (std::find(kKinds.begin(), kKinds.end(), *kind) == kKinds.end())
        return engine::Error{entryWhere + ": unknown kind \"" + *kind + "\""};
      const bool sheet = *kind == "spritesheet";
      std::optional<std::string> source = Text(entry, "source");
      // The defaults differ by kind because a sheet's source has no extension: the sheet "a/set"
      // reads "a/set", the sprite "a/hero" reads "a/hero.png". They are filled in before the path
      // check, so a name used as a source must be a plain relative path too.
      if (!source && sheet) source = *name;
      if (!source && *kind == "sprite") source = *name + ".png";
      if (!source) return engine::Error{entryWhere + ": no \"source\""};
      if (!PlainRelative(*source)) return engine::Error{entryWhere + ": the source " + *source + " is not a plain relative path"};

      // For a sheet, front() is the picture and back() the frames; for other kinds both are the
      // one source file, which the messages below rely on.
      const std::vector<std::string> files = sheet ? std::vector{*source + ".png", *source + ".json"} : std::vector{*source};
      const auto folder = FolderHolding(from, files);
      if (!folder) return engine::Error{entryWhere + ": " + files.front() + (sheet ? " (with its .json)" : "") + " is in none of the source folders"};
      PackedAsset asset{*name, *kind, {}, {}};
      const auto bytes = ReadFile(*folder / files.front());
      const auto atlas = sheet ? ReadFile(*folder / files.back()) : std::optional<std::string>("");
      if (!bytes || !atlas) return engine::Error{entryWhere + ": cannot read " + (*folder / files.front()).string()};
      asset.bytes = *bytes;
      asset.atlas = *atlas;
      // A sheet is judged by its frames, as its picture is binary. Sources of kind text, audio,
      // sprite and video are taken without a look at their content.
      const std::string& text = sheet ? asset.atlas : asset.bytes;
      const bool isJson = sheet || *kind == "prefab" || *kind == "controller";
      if (isJson && !nlohmann::json::accept(text)) return engine::Error{entryWhere + ": " + files.back() + " is not JSON"};
      bundle.assets.push_back(std::move(asset));
    }
    bundles.push_back(std::move(bundle));
  }
  return bundles;
}

engine::Result<void> PackBundleList(const std::filesystem::path& list, const std::vector<std::filesystem::path>& from,
                                    const std::filesystem::path& tree) {
  // The whole list is read before the first bundle is packed, so a mistake in the last entry
  // leaves the tree untouched. When packing itself fails, the bundles packed before it stay.
  auto bundles = ReadBundleList(list, from);
  if (!bundles) return bundles.error();
  for (const ListedBundle& bundle : bundles.value())
    if (std::string error = PackBundle(tree / bundle.path, bundle.assets); !error.empty())
      return engine::Error{list.string() + ": " + bundle.path + ": " + error};
  return {};
}

}  // namespace tools
