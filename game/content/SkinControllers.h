#pragma once
// The animation controllers of the skins: each skin's "<Name>_sprite" (worn on stage) and
// "<Name>_image" (its shop picture), built in for the skins that ship with the game and otherwise
// in the skin's bundle of the cache folder, which is stored under the lower-cased skin name.
#include <memory>

namespace engine {
class AnimatorController;
}

namespace game {

class SkinControllers {
 public:
  /// The controller of skin `id` of `kind` (0 player, 1 partner, 2 opponent), "_sprite" when
  /// `IsSprite` and "_image" otherwise: the resource "UIPanel/SkinPanel/skin/<hero|mate|rival>/
  /// <Name>/<Name>_<suffix>" when there is one, else the asset of that name in the skin's cached
  /// bundle, which is loaded once and kept until the bundles are next released (ABUnload). Null,
  /// with a warning, for an unknown kind or id, or a skin found in neither place.
  static std::shared_ptr<const engine::AnimatorController> ChangeSkin(int kind, int id, bool IsSprite);

  /// True when skin `id` of `kind` can be shown without a download: its "_image" controller is
  /// built in, or its bundle is in the cache folder under the lower-cased skin name. False for an
  /// unknown kind or id.
  static bool HasSkin(int kind, int id);

  /// Starts decoding, off the main thread, the sheets that the "_sprite" controller of built-in
  /// skin `id` of `kind` draws from and that are not read yet (engine/render/TexturePrefetch.h).
  static void PrefetchSheets(int kind, int id);

  /// Forgets the skin bundles loaded (a class-wide reset).
  static void ResetClassState();
};

}  // namespace game
