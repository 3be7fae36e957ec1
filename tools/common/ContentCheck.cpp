/*
 * Measures generated content against the engine's default limits and words the reason when
 * something is too big. CheckPrefabs lists the prefab files, turns each into its resource path and
 * has one PrefabSizes measure them all. Measure loads a file and Node walks its tree; Node calls
 * Measure again for an included prefab, so the two recurse through each other. Finished sizes are
 * kept, so a prefab shared by many is read once.
 */
#include "tools/common/ContentCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/ContentLimits.h"
#include "tools/common/Files.h"

namespace tools {
namespace {

constexpr engine::ContentLimits kLimits;

/// How deep and how many objects an instance makes.
struct Size {
  // Both count the object itself: one without children is 1 deep and 1 object.
  std::uint64_t depth = 0;
  std::uint64_t objects = 0;
};

class PrefabSizes {
 public:
  PrefabSizes(std::filesystem::path folder, std::string prefix) : folder_(std::move(folder)), prefix_(std::move(prefix)) {}

  /// The size of the prefab at a resource path; false with `error` when it cannot be measured.
  bool Measure(const std::string& path, Size& size, std::string& error) {
    if (const auto it = sizes_.find(path); it != sizes_.end()) {
      size = it->second;
      return true;
    }
    // Holds the paths whose measuring has begun but not finished. Meeting one again means a cycle:
    // A includes B, B includes A, and the second A fails here instead of recursing forever.
    // Finished prefabs are answered from sizes_ above, so including one twice is no cycle.
    if (!open_.insert(path).second) return Fail(error, path + " includes itself");
    std::string why;
    // Expects a path that begins with the prefix and a slash; both are cut off, so with prefix
    // "ui" the path "ui/menu/main" reads menu/main.json in the folder.
    const auto json = ReadJsonFile(folder_ / (path.substr(prefix_.size() + 1) + ".json"), why);
    if (!json) return Fail(error, why);
    if (!Node(*json, size, error)) return false;
    open_.erase(path);
    sizes_.emplace(path, size);
    return true;
  }

 private:
  static bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
  }

  // Our own content, of bounded depth once checked: plain recursion is fine here.
  bool Node(const nlohmann::ordered_json& node, Size& size, std::string& error) {
    if (node.contains("prefab") && node["prefab"].is_string()) {
      const std::string included = node["prefab"].get<std::string>();
      // The included prefab's size stands for the whole node; children listed beside "prefab" are
      // not counted.
      if (included.rfind(prefix_ + "/", 0) == 0 && std::filesystem::exists(folder_ / (included.substr(prefix_.size() + 1) + ".json")))
        return Measure(included, size, error);
      size = {1, 1};  // a prefab from elsewhere: counted as its root alone
      return true;
    }
    size = {1, 1};
    if (!node.contains("children") || !node["children"].is_array()) return true;
    for (const auto& child : node["children"]) {
      Size below;
      if (!Node(child, below, error)) return false;
      // Depth takes the deepest child plus one, objects add up: children of {1, 1} and {3, 5} give
      // a node of depth 4 with 1 + 1 + 5 = 7 objects.
      size.depth = std::max(size.depth, below.depth + 1);
      size.objects += below.objects;
    }
    return true;
  }

  std::filesystem::path folder_;
  std::string prefix_;
  std::map<std::string, Size> sizes_;
  std::set<std::string> open_;
};

}  // namespace

std::string CheckImageSize(const std::string& what, std::uint64_t width, std::uint64_t height) {
  // Only the product counts, not either side, and a picture of exactly the limit fits.
  if (width * height <= kLimits.imageMaxPixels) return {};
  return what + " would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
         std::string(engine::ContentLimits::kImageMaxPixelsKey) + " (" + std::to_string(kLimits.imageMaxPixels) +
         ") that the game reads";
}

std::string CheckPrefabs(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder, ec))
    if (file.is_regular_file() && file.path().extension() == ".json")
      paths.push_back(prefix + "/" + std::filesystem::relative(file.path(), folder).replace_extension().generic_string());
  if (ec) return "cannot list " + folder.string() + ": " + ec.message();
  // Directory order is unspecified; sorting makes the first failure reported the same on every
  // run.
  std::sort(paths.begin(), paths.end());
  PrefabSizes sizes(folder, prefix);
  for (const std::string& path : paths) {
    Size size;
    std::string error;
    if (!sizes.Measure(path, size, error)) return "prefab " + path + ": " + error;
    auto past = [&](std::string_view key, std::uint64_t value, std::uint64_t limit) {
      return "prefab " + path + ": " + std::to_string(value) + (key == engine::ContentLimits::kPrefabMaxDepthKey ? " deep" : " objects") +
             ", more than " + std::string(key) + " (" + std::to_string(limit) + ") that the game builds";
    };
    // A value equal to the limit passes. Depth is tested first, so a prefab past both limits is
    // reported for its depth.
    if (size.depth > kLimits.prefabMaxDepth) return past(engine::ContentLimits::kPrefabMaxDepthKey, size.depth, kLimits.prefabMaxDepth);
    if (size.objects > kLimits.prefabMaxObjects)
      return past(engine::ContentLimits::kPrefabMaxObjectsKey, size.objects, kLimits.prefabMaxObjects);
  }
  return {};
}

}  // namespace tools
