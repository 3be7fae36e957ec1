#pragma once
// The built-in materials a SpriteRenderer draws with, by name. "Sprites/Default" draws the
// renderer's own sprite; any other name draws the picture bound to that name over the renderer's
// quad (a video player binds its current frame to "BG/VideoMaterial"), or nothing while none is.
#include <memory>
#include <string_view>

namespace engine {

struct Sprite;

class Materials {
 public:
  static constexpr std::string_view kSpritesDefault = "Sprites/Default";
  static constexpr std::string_view kVideo = "BG/VideoMaterial";

  /// Makes `picture` what renderers with `material` draw (replacing any earlier binding).
  static void Bind(std::string_view material, std::shared_ptr<Sprite> picture);
  /// Drops the binding of `material` if it is still `picture`.
  static void Unbind(std::string_view material, const Sprite* picture);
  /// The picture bound to `material`; null when none is.
  static const Sprite* Picture(std::string_view material);
  /// Forgets every binding (a class-wide reset).
  static void ResetClassState();
};

}  // namespace engine
