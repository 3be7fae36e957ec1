/*
 * Works in two separate steps: ContentTreeItems plans the tree as a flat list of items, and
 * BuildContentTree makes a folder match that list. Planning writes nothing; it reads the JSON
 * inputs, checks that the files to be copied exist and stops at the first error. Building replaces
 * only what differs, then sweeps "VantuS/" for files the list does not name, so an incomplete list
 * passed to it would delete files that are still wanted.
 */
#include "tools/content/ContentTree.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <system_error>

#include "tools/common/Files.h"
#include "tools/content/PromotionList.h"
#include "tools/music/SongList.h"

namespace tools::content {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The trailing slash matters: IsSkinPath strips this prefix and expects the kind to start right
// after it.
constexpr std::string_view kSkinFolder = "VantuS/Vantu1/V1.1.7/Skin/";
constexpr const char* kPages[] = {"probe.txt", "index.html", "privacy.html"};

engine::Error Fail(std::string message) { return engine::Error{std::move(message)}; }

// A skin bundle's path is "<skin folder><hero|mate|ot>/<lower-cased skin name>": the device looks
// skins up by that name on a case-sensitive file system.
bool IsSkinPath(std::string_view path) {
  if (!path.starts_with(kSkinFolder)) return false;
  path.remove_prefix(kSkinFolder.size());
  // With the prefix gone, "hero/dark_01" splits into the kind "hero" and the name "dark_01". The
  // split is at the first slash, so "hero/a/b" leaves the name "a/b", which fails the character
  // test below, as do upper-case letters, dots and an empty name.
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view kind = path.substr(0, slash), name = path.substr(slash + 1);
  return (kind == "hero" || kind == "mate" || kind == "ot") && !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Strings come back without quotes; other values as their JSON text, so an id of 7 gives "7".
std::string Text(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// The game reads a song's opponent and name lower-cased (its scene as written) and names the
// song's bundles by them.
std::string Lowered(const Json& value) {
  std::string text = Text(value);
  // The parameter is unsigned because tolower is undefined for negative values, which a plain char
  // can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Compares size and modification time, not contents, so an edit that keeps both goes unnoticed. A
// missing copy sets the error and counts as different, which is how new files get written.
bool SameFile(const fs::path& source, const fs::path& copy) {
  std::error_code error;
  const auto copySize = fs::file_size(copy, error);
  if (error || copySize != fs::file_size(source, error) || error) return false;
  const auto copyTime = fs::last_write_time(copy, error);
  return !error && copyTime == fs::last_write_time(source, error) && !error;
}

// Writes `path` through a ".temp" file beside it, so a reader never finds half of it.
engine::Result<void> Replace(const fs::path& path, const ContentItem& item) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return Fail("cannot create " + path.parent_path().string() + ": " + error.message());
  // The temporary file sits in the target's own folder, so the rename does not have to cross file
  // systems. One left behind under "VantuS/" by an interrupted run is named by no item, so a later
  // sweep in BuildContentTree removes it.
  fs::path temp = path;
  temp += ".temp";
  if (item.source.empty()) {
    if (const std::string failed = WriteFile(temp, item.bytes); !failed.empty()) return Fail(failed);
  } else {
    fs::copy_file(item.source, temp, fs::copy_options::overwrite_existing, error);
    // SameFile relies on this: without the source's time on the copy, every later run would see a
    // difference and copy the file again.
    if (!error) fs::last_write_time(temp, fs::last_write_time(item.source, error), error);
    if (error) {
      fs::remove(temp, error);
      return Fail("cannot copy " + item.source.string() + " to " + temp.string() + ": " + error.message());
    }
  }
  fs::rename(temp, path, error);
  if (error) return Fail("cannot move " + temp.string() + " into place: " + error.message());
  return {};
}

}  // namespace

ContentSources ContentSourcesOf(const fs::path& assets, const fs::path& bundles) {
  // The order must follow the fields of ContentSources: catalogue, skins, pages, bundles,
  // promotion. All are paths, so a swapped pair would still compile.
  return {assets / "songs/catalogue.json", assets / "bundles/skins.json", assets / "content-server", bundles,
          assets / "content-server/promotion.json"};
}

engine::Result<std::vector<ContentItem>> ContentTreeItems(const ContentSources& sources) {
  std::vector<ContentItem> items;
  std::string error;

  // The song list of every catalogue song, written as the built-in one is, and its version file.
  const auto catalogue = ReadJsonFile(sources.catalogue, error);
  if (!catalogue) return Fail(error);
  const auto list = music::SongListFor(*catalogue, "server", error);
  if (!list) return Fail(sources.catalogue.string() + ": " + error);
  const std::string listBytes = music::SongListText(*list);
  items.push_back({std::string(kSongListPath), {}, listBytes});
  // Made from the very bytes served as the song list, so the text has to be final before this
  // line.
  items.push_back({std::string(kVersionPath), {}, music::VersionFile(listBytes, kServerListPriority).dump(2) + "\n"});

  // Every song not on "scene1" is downloaded: its stage bundle (shared by the songs of a stage)
  // and its music bundle.
  const auto bundle = [&](const std::string& path, std::string_view what) -> engine::Result<void> {
    // The relative path is the same in the build's tree and in the served tree, so one string
    // gives both the source and the item's path.
    const fs::path source = sources.bundles / path;
    std::error_code missing;
    if (!fs::is_regular_file(source, missing))
      return Fail(path + ", " + std::string(what) + ", is not in the build's content tree " + sources.bundles.string());
    items.push_back({path, source, {}});
    return {};
  };
  std::set<std::string> stages;
  for (const Json& song : *list) {
    const std::string scene = Text(song["scene"]);
    if (scene == "scene1") continue;
    const std::string folder = std::string(kSongBundleFolder) + "/";
    const std::string stage = folder + scene + "_" + Lowered(song["player2"]);
    const std::string of = " of song " + Text(song["id"]);
    // Scene "scene3" with player2 "Luna" gives the stage "scene3_luna". A second song with the
    // same pair finds it in the set and adds only its music bundle, so the stage is listed once
    // and an error about it names the first song that needs it.
    if (stages.insert(stage).second)
      if (auto added = bundle(stage, "the stage bundle" + of); !added) return added.error();
    if (auto added = bundle(folder + scene + "_" + Lowered(song["song"]) + "_music", "the music bundle" + of); !added)
      return added.error();
  }

  // The skin bundles, each saved under its lower-cased name.
  const auto skins = ReadJsonFile(sources.skins, error);
  if (!skins) return Fail(error);
  if (!skins->is_array()) return Fail(sources.skins.string() + ": the skin list must be an array");
  for (const Json& skin : *skins) {
    // An entry that is no object, or has no path, becomes an empty string and is refused by the
    // check below.
    const std::string path = skin.is_object() ? skin.value("path", std::string()) : std::string();
    if (!IsSkinPath(path))
      return Fail(sources.skins.string() + ": \"" + path + "\" is no skin path \"" + std::string(kSkinFolder) +
                  "<hero|mate|ot>/<lower-cased skin name>\"");
    if (auto added = bundle(path, "the skin bundle"); !added) return added.error();
  }

  // The covers of online songs, once the build packs them.
  std::error_code noCovers;
  // Unlike the other bundles, a missing cover bundle is no error; the item is just left out.
  if (fs::is_regular_file(sources.bundles / kCoverBundlePath, noCovers))
    items.push_back({std::string(kCoverBundlePath), sources.bundles / kCoverBundlePath, {}});

  // The promoted apps: the list and every picture it names.
  if (!sources.promotion.empty()) {
    auto promotion = PromotionItems(sources.promotion);
    if (!promotion) return promotion.error();
    for (ContentItem& item : promotion.value()) items.push_back(std::move(item));
  }

  for (const char* page : kPages) {
    const fs::path source = sources.pages / page;
    std::error_code missing;
    if (!fs::is_regular_file(source, missing)) return Fail("the page " + source.string() + " is missing");
    // The bare file name puts the page at the root of the tree, outside the folder that
    // BuildContentTree sweeps.
    items.push_back({page, source, {}});
  }
  return items;
}

engine::Result<ContentTreeReport> BuildContentTree(const std::vector<ContentItem>& items, const fs::path& out,
                                                   const ContentProgress& progress) {
  ContentTreeReport report;
  std::set<fs::path> named;
  for (const ContentItem& item : items) {
    const fs::path path = out / item.path;
    // Normalised here and again in the sweep, so that an output folder spelled "./tree" or
    // "a/../tree" still compares equal. If only one side did it, files just written could look
    // stale.
    named.insert(path.lexically_normal());
    bool same;
    if (item.source.empty()) {
      const auto current = ReadFile(path);
      same = current && *current == item.bytes;
    } else {
      same = SameFile(item.source, path);
    }
    // Stops at the first failure: files already replaced stay so, and the sweep is not reached.
    if (!same)
      if (auto written = Replace(path, item); !written) return written.error();
    std::error_code error;
    const std::uintmax_t size = item.source.empty() ? item.bytes.size() : fs::file_size(path, error);
    ++(same ? report.unchanged : report.written);
    if (progress) progress(item.path, same ? ItemChange::kUnchanged : ItemChange::kWritten, error ? 0 : size);
  }

  std::error_code error;
  std::vector<fs::path> stale;
  // Only "VantuS/" is swept. Pages and promotion pictures lie outside it, so those of an app
  // dropped from the description stay on disk.
  if (fs::is_directory(out / "VantuS", error))
    for (auto it = fs::recursive_directory_iterator(out / "VantuS", error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (!it->is_directory(error) && !named.contains(it->path().lexically_normal())) stale.push_back(it->path());
  if (error) return Fail("cannot list " + (out / "VantuS").string() + ": " + error.message());
  // Removal waits until the listing is finished, because deleting entries while a directory
  // iterator runs may disturb it. Folders are not collected, so emptied ones remain.
  for (const fs::path& path : stale) {
    // The size has to be read before the file is gone; it is only for the progress call.
    const std::uintmax_t size = fs::is_regular_file(path, error) ? fs::file_size(path, error) : 0;
    if (!fs::remove(path, error) || error) return Fail("cannot remove " + path.string() + ": " + error.message());
    ++report.removed;
    if (progress) progress(path.lexically_relative(out).generic_string(), ItemChange::kRemoved, size);
  }
  return report;
}

}  // namespace tools::content
