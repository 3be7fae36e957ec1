#pragma once
// The content-server tree: plain static files laid out exactly as the URL paths from its root. The
// song list of every catalogue song and its version file, the stage and music bundles of the songs
// that are downloaded, the skin bundles, the cover bundle of online songs (when the build made it),
// the promotion list with its pictures and the pages the settings point at, taken from the build's
// outputs or drawn here, and written only when changed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace tools::content {

/// Where the tree's files come from.
struct ContentSources {
  std::filesystem::path catalogue;  ///< assets/songs/catalogue.json: the songs, in list order
  std::filesystem::path skins;      ///< assets/bundles/skins.json: the skin bundles' paths
  std::filesystem::path pages;      ///< the folder of "probe.txt", "index.html" and "privacy.html"
  std::filesystem::path bundles;    ///< the build's content tree, where the bundle packers wrote
  std::filesystem::path promotion;  ///< the promoted apps (PromotionList.h); empty: no promotion list
};

/// The sources of a checkout's `assets` folder (assets/songs/catalogue.json,
/// assets/bundles/skins.json, assets/content-server/ with its promotion.json) and the build's
/// content tree `bundles`.
ContentSources ContentSourcesOf(const std::filesystem::path& assets, const std::filesystem::path& bundles);

/// One file of the tree: its path from the root (the URL path less its leading "/") and its bytes,
/// either a file of the build copied as it is or bytes made here.
struct ContentItem {
  std::string path;
  std::filesystem::path source;  ///< the file copied; empty when `bytes` are the content
  std::string bytes;
};

/// The tree's song list, its version file and the cover bundle of online songs.
inline constexpr std::string_view kSongListPath = "VantuS/Vantu2/SongListVersion_new/SongList.json";
inline constexpr std::string_view kVersionPath = "VantuS/Vantu2/SongListVersion_new/Version.json";
inline constexpr std::string_view kCoverBundlePath = "VantuS/Vantu1/OnlineMainPanel_new/onlinesongicon";
/// The folder of the songs' stage and music bundles.
inline constexpr std::string_view kSongBundleFolder = "VantuS/Vantu2/V1.0.8";
/// The server list's priority: above the built-in list's 1, so a refresh downloads it and reads it.
inline constexpr int kServerListPriority = 2;

/// The files of the tree. An error names the first thing missing or wrong: a catalogue entry, a
/// bundle a downloadable song or a skin needs that the build did not make, a page.
engine::Result<std::vector<ContentItem>> ContentTreeItems(const ContentSources& sources);

/// What a build did with a file.
enum class ItemChange { kWritten, kUnchanged, kRemoved };

struct ContentTreeReport {
  int written = 0;
  int unchanged = 0;
  int removed = 0;
};

/// Told of each file as the build reaches it: its path, what was done and its size in bytes.
using ContentProgress = std::function<void(std::string_view path, ItemChange change, std::uintmax_t bytes)>;

/// Brings the tree under `out` in line with `items`. A copied file is written when its copy is
/// missing or differs in size or modification time (a copy takes its source's time); made bytes
/// when they differ from the file's. Each file is written beside its place and renamed into it, so
/// a server reading the tree meanwhile never sees half a file. Files under "VantuS/" that no item
/// names are removed.
engine::Result<ContentTreeReport> BuildContentTree(const std::vector<ContentItem>& items,
                                                   const std::filesystem::path& out,
                                                   const ContentProgress& progress = {});

}  // namespace tools::content
