#pragma once
// A component that supplies the picture a SpriteRenderer draws over its quad when the renderer's
// material is not "Sprites/Default" and the renderer is linked to it (a video player's current
// frame). The render layer knows only this face of it.
#include "engine/core/Component.h"

namespace engine {

struct Sprite;

class PictureSource : public Component {
 public:
  /// The picture to draw now; null while there is none (the renderer then draws its own sprite).
  virtual const Sprite* picture() const = 0;
};

}  // namespace engine
