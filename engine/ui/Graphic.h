#pragma once
// The base of what a canvas draws (images, texts): a colour, whether it takes pointer hits, and the
// screen quads it submits for a frame. It lives on an object with a RectTransform (one is added in
// Awake when missing) and is drawn only below a canvas.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class Canvas;
class RectTransform;
struct ScreenQuad;

/// Where one graphic is drawn this frame.
struct CanvasDrawContext {
  const Canvas* canvas = nullptr;
  Mat4 localToWorld;
  /// Product of the canvas groups above (and on) the graphic's object.
  float alpha = 1;
  /// The screen quads' order (the canvas's sorting order).
  int order = 0;
  /// Set below a RectMask: only the part inside `clip` (screen pixels) is drawn.
  bool clipped = false;
  PixelBox clip;

  /// Screen point (pixels, y down) of a point in the graphic's local space.
  Vec2 ToScreen(Vec2 local) const;
  /// Queues `quad` with the renderer, clipped to the masks above; a quad wholly outside them is
  /// left out.
  void Submit(ScreenQuad& quad) const;
};

class Graphic : public Component {
 public:
  Color color;
  /// Pointers hit this graphic inside its rect (and stop there).
  bool raycastTarget = true;

  /// The rect of this object (added in Awake when missing).
  RectTransform* rectTransform() const;
  /// Queues this frame's quads with the renderer.
  virtual void Submit(const CanvasDrawContext& context) const = 0;

 protected:
  Graphic() = default;
  Graphic(const Graphic& other) : Component(other), color(other.color), raycastTarget(other.raycastTarget) {}
  void Awake() override;

 private:
  mutable Weak<RectTransform> rect_;
};

}  // namespace engine
