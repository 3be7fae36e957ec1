#pragma once
// The sizes untrusted content is held to: prefabs and bundles come from a server, so a small file
// must not be able to exhaust the stack, memory or time. The defaults below are the settings'
// compiled-in values (keys in docs/running.md); the content pipeline holds its own output to them.
#include <cstdint>
#include <string_view>

namespace engine {

struct ContentLimits {
  static constexpr std::string_view kPrefabMaxDepthKey = "prefab_max_depth";
  static constexpr std::string_view kPrefabMaxObjectsKey = "prefab_max_objects";
  static constexpr std::string_view kZipEntryMaxBytesKey = "zip_entry_max_bytes";
  static constexpr std::string_view kZipEntryMaxRatioKey = "zip_entry_max_ratio";
  static constexpr std::string_view kImageMaxPixelsKey = "image_max_pixels";
  static constexpr std::string_view kChartMaxBytesKey = "chart_max_bytes";
  static constexpr std::string_view kPromoListMaxBytesKey = "promo_list_max_bytes";
  static constexpr std::string_view kPromoImageMaxBytesKey = "promo_image_max_bytes";
  static constexpr std::string_view kGifMaxPixelsKey = "gif_max_pixels";

  /// How deep the object tree of one prefab instance may be (the root is depth 1), counted through
  /// included prefabs.
  std::uint64_t prefabMaxDepth = 64;
  /// How many objects one prefab instance may make, included prefabs counted.
  std::uint64_t prefabMaxObjects = 50'000;
  /// How many bytes one bundle entry may inflate to (256 MiB).
  std::uint64_t zipEntryMaxBytes = 256ull << 20;
  /// How many times its compressed size one bundle entry may inflate to.
  std::uint64_t zipEntryMaxRatio = 200;
  /// How many pixels one decoded image may have (64 Mi: 8192 x 8192).
  std::uint64_t imageMaxPixels = 64ull << 20;
  /// How many bytes a chart, or a song's events text, may have before it is parsed (16 MiB).
  std::uint64_t chartMaxBytes = 16ull << 20;
  /// How many bytes the downloaded promotion list may have, as received or cached (1 MiB).
  std::uint64_t promoListMaxBytes = 1ull << 20;
  /// How many bytes one downloaded promotion picture (icon, GIF or banner) may have (4 MiB).
  std::uint64_t promoImageMaxBytes = 4ull << 20;
  /// How many pixels all frames of one animated GIF may have together, frames x width x height
  /// (16 Mi: 64 MiB decoded).
  std::uint64_t gifMaxPixels = 16ull << 20;

  /// The limits in force now: the settings of the keys above.
  static ContentLimits Current();
};

}  // namespace engine
