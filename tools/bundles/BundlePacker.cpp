/*
 * Writes and reads bundle archives with libzip. PackBundle first checks all names and builds the
 * manifest in memory, then adds the manifest and the assets in the given order; the archive
 * reaches the disk when it is closed. UnpackBundle goes the other way, starting from the manifest,
 * so an entry the manifest does not cover is not extracted. Both apply the same rule to names and
 * report failure as text.
 */
#include "tools/bundles/BundlePacker.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <fstream>
#include <set>

namespace tools {
namespace {

constexpr const char* kManifest = "manifest.json";
constexpr const char* kSheet = "spritesheet";
constexpr time_t kEntryTime = 1577836800;  // 2020-01-01, so archives do not depend on the clock

// Splits at each slash and refuses empty, "." and ".." parts: "a/b" passes, "a//b" and "a/" do
// not. The loop runs while start <= size so that the empty part after a trailing slash is still
// seen.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string PackBundle(const std::filesystem::path& file, const std::vector<PackedAsset>& assets) {
  nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
  // Starts with the manifest's own name, so an asset called that is refused as a duplicate.
  std::set<std::string> used{kManifest};
  for (const PackedAsset& asset : assets) {
    if (!SafeName(asset.name)) return "unsafe asset name \"" + asset.name + "\"";
    const bool sheet = asset.kind == kSheet;
    for (const std::string& entry : sheet ? std::vector{asset.name + ".png", asset.name + ".json"} : std::vector{asset.name})
      if (!used.insert(entry).second) return "asset name used twice: " + entry;
    // A sheet claims three names: "hero" takes hero.png, hero.json and hero itself. The bare name
    // is no archive entry, but it is the manifest key, and another asset called "hero" would
    // overwrite its kind there.
    if (sheet && !used.insert(asset.name).second) return "asset name used twice: " + asset.name;
    kinds[asset.name] = asset.kind;
  }
  const std::string manifest = nlohmann::ordered_json{{"assets", kinds}}.dump(2);

  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // Comes after the name checks, so a refused asset list leaves an existing bundle in place.
  std::filesystem::remove(file, ignored);
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return "cannot create " + file.string();
  // The buffers are read at zip_close; `assets` and `manifest` outlive it.
  const auto add = [&](const std::string& name, const std::string& bytes, bool store) {
    // The last argument 0 tells libzip not to free the buffer, which stays with the caller.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // libzip takes over the source only when the add succeeds; after a failure it must be freed
      // here.
      zip_source_free(source);
      return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    return zip_file_set_mtime(archive, at, kEntryTime, 0) == 0 &&
           zip_set_file_compression(archive, at, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) == 0;
  };
  bool ok = add(kManifest, manifest, false);
  // Compressed media is stored as it is; text is deflated.
  // The entry names of sheets are made here and must live until zip_close too.
  std::vector<std::string> sheetEntries;
  // Reserves two names per asset, the most the loop can add, so the vector never reallocates and
  // moves names already handed out.
  sheetEntries.reserve(2 * assets.size());
  for (size_t i = 0; ok && i < assets.size(); ++i) {
    const PackedAsset& asset = assets[i];
    if (asset.kind == kSheet) {
      sheetEntries.push_back(asset.name + ".png");
      sheetEntries.push_back(asset.name + ".json");
      ok = add(sheetEntries[sheetEntries.size() - 2], asset.bytes, true) && add(sheetEntries.back(), asset.atlas, false);
    } else {
      ok = add(asset.name, asset.bytes, asset.kind != "text" && asset.kind != "prefab" && asset.kind != "controller");
    }
  }
  // After a failed add, zip_close is skipped and the archive discarded without being written. A
  // failed zip_close leaves the archive open, so it needs the discard as well. The message is
  // copied first because it belongs to the archive.
  if (!ok || zip_close(archive) != 0) {
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    return "cannot write " + file.string() + ": " + why;
  }
  return {};
}

}  // namespace tools

namespace tools {

// Files written before an error stay in the folder.
std::string UnpackBundle(const std::filesystem::path& file, const std::filesystem::path& folder) {
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
  if (!archive) return "cannot open " + file.string();
  const auto read = [&](const std::string& name, std::string& bytes) {
    zip_stat_t stat;
    zip_file_t* entry = zip_fopen(archive, name.c_str(), 0);
    if (!entry || zip_stat(archive, name.c_str(), 0, &stat) != 0) {
      if (entry) zip_fclose(entry);
      return false;
    }
    bytes.resize(stat.size);
    const zip_int64_t got = zip_fread(entry, bytes.data(), stat.size);
    zip_fclose(entry);
    // A short read counts as failure, so a truncated entry is not passed on as complete.
    return got == static_cast<zip_int64_t>(stat.size);
  };
  std::string manifest, error;
  if (!read(kManifest, manifest)) error = file.string() + " has no manifest";
  // Covers a manifest that does not parse or has no "assets"; the exception becomes an error text
  // and the archive is still closed below.
  try {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const nlohmann::json listed = error.empty() ? nlohmann::json::parse(manifest) : nlohmann::json::object({{"assets", {}}});
    if (error.empty())
      for (const auto& [name, kind] : listed.at("assets").items()) {
        const std::vector<std::string> entries =
            kind == kSheet ? std::vector{name + ".png", name + ".json"} : std::vector{name};
        for (const std::string& entry : entries) {
          std::string bytes;
          // The name is checked before it is used as a path below the folder; a refused one is
          // neither read nor written.
          if (!SafeName(name) || !read(entry, bytes)) {
            error = file.string() + ": cannot read " + entry;
            break;
          }
          std::error_code made;
          // Names may hold slashes, so "Stage/scene7/set" needs its subfolders made first.
          std::filesystem::create_directories((folder / entry).parent_path(), made);
          std::ofstream(folder / entry, std::ios::binary) << bytes;
        }
        if (!error.empty()) break;
      }
  } catch (const nlohmann::json::exception& e) {
    error = file.string() + ": " + e.what();
  }
  zip_close(archive);
  return error;
}

}  // namespace tools
