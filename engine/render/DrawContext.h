#pragma once
// What a drawable gets while one camera draws: the camera's view and a place to put its quads.
// A drawable starts one item (the unit of sorting) and adds its quads to it.
#include "engine/core/Math.h"
#include "engine/render/CameraView.h"

namespace engine {

class Drawable;
class Texture;

class DrawContext {
 public:
  const CameraView& view() const { return view_; }

  /// Starts an item of `owner` with one texture (null: untextured colour) sorted by the depth of
  /// `worldAnchor`. Returns false when the anchor lies out of a perspective camera's range; the
  /// quads of a skipped item are ignored.
  bool BeginItem(const Drawable& owner, Texture* texture, Vec3 worldAnchor);
  /// Adds a quad with corners in world space (bottom-left, bottom-right, top-right, top-left) and
  /// their texture coordinates (0..1, v down). A quad any corner of which is out of range is left out.
  void AddQuad(const Vec3 (&corners)[4], const Vec2 (&uv)[4], Color color);

  explicit DrawContext(const CameraView& view) : view_(view) {}

 private:
  const CameraView& view_;
  bool open_ = false;
};

}  // namespace engine
