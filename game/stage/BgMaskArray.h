#pragma once
// The per-lane pictures of a stage's lane-coloured background layer ("bgmask"): one per lane,
// 0 Left, 1 Down, 2 Up, 3 Right; the note layer shows the picture of the opponent's lane.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class BgMaskArray : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Sprite>> bgmask;  ///< by lane

  /// The picture of `lane`, or null when the layer has none for it.
  std::shared_ptr<engine::Sprite> PictureOf(int lane) const;

  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);
};

}  // namespace game
