#pragma once
// What the character machines read of the stage they stand on: the name of the stage built
// ("NowPrefab" in the preferences, written by the stage director before it builds the stage), the
// alternative controllers and pictures named in the stage's prefab, and the registries built from
// them under shortened names.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/render/Sprite.h"

namespace engine {
class PrefabFields;
}

namespace game {

using ControllerList = std::vector<std::shared_ptr<const engine::AnimatorController>>;
using ControllerMap = std::map<std::string, std::shared_ptr<const engine::AnimatorController>, std::less<>>;
using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;
using SpriteMap = std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>;

class StageAssets {
 public:
  /// Trailing characters cut from stage controller names: "_assets_sprite" and "_sprite".
  static constexpr std::size_t kLongSuffix = 14;
  static constexpr std::size_t kShortSuffix = 7;

  /// The stage asset name in "NowPrefab" ("scene8_drummer"); empty without a preferences store.
  static std::string NowPrefab();
  /// The suffix the current song's stage controllers carry (kShortSuffix or kLongSuffix).
  static std::size_t StageSuffixOfCurrentSong();

  /// Replaces `into` with every controller of `list` under its name less `cut` trailing characters
  /// (a name no longer than that is kept whole, with a warning). With `log`, each name is logged.
  static void Register(const ControllerList& list, std::size_t cut, ControllerMap& into, bool log = false);
  /// Replaces `into` with every sprite of `list` under its own name.
  static void Register(const SpriteList& list, SpriteMap& into);

  /// Reads the field `key` of a prefab component, an array of controller names, each a controller
  /// asset of the prefab's bundle (tried first) or a resource path; names that find nothing are
  /// left out (warning). A field that is not an array of names fails the component.
  static void ReadControllers(engine::PrefabFields& fields, std::string_view key, ControllerList& out);
};

}  // namespace game
