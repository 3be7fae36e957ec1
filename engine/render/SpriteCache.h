#pragma once
// Sprites and sprite sheets loaded once per path and shared; emptied by the engine reset.
#include <memory>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteSheet.h"

namespace engine {

class SpriteCache {
 public:
  /// The whole picture at a resource path as a sprite (centred pivot); null when unreadable.
  /// A path "Sheet/Path#frame" names a frame of a sheet.
  static std::shared_ptr<Sprite> GetSprite(std::string_view path);
  /// The sheet at a path (PNG + JSON atlas); null when unreadable. Failures are not retried until
  /// the cache is cleared.
  static std::shared_ptr<SpriteSheet> GetSheet(std::string_view path);
  /// True when the sheet at `path` has been read (or found unreadable) and is cached.
  static bool HasSheet(std::string_view path);
  /// Drops every cached entry (what is still referenced elsewhere stays alive there).
  static void Clear();
};

}  // namespace engine
