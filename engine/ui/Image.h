#pragma once
// A sprite (or a flat colour when there is none) stretched over its rect, tinted by its colour.
// A filled image shows only a fraction of itself, cut from one edge: a progress bar.
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// 0 fills from the left (horizontal) or the bottom (vertical); 1 from the right or the top.
  int fillOrigin = 0;
  /// The shown fraction of a filled image, taken as [0, 1].
  float fillAmount = 1;
  /// Draws the sprite as large as fits inside the rect at its own aspect ratio, centred.
  bool preserveAspect = false;

  /// Sizes the rect to the sprite in canvas units (one per pixel at 100 pixels per world unit).
  void SetNativeSize();
  /// The local rectangle the picture covers before the fill (the rect, or less with preserveAspect).
  Rect DrawnRect() const;

  void Submit(const CanvasDrawContext& context) const override;
};

}  // namespace engine
