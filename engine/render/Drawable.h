#pragma once
// The base of components that cameras draw in world space (sprites, world text, ...). A drawable
// is listed with the renderer for as long as it exists; each frame, every camera whose culling
// mask holds its layer asks the active and enabled ones for their quads.
#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class DrawContext;

/// Culling layers: a camera draws the layers whose bits are set in its mask.
struct RenderLayer {
  static constexpr int Default = 0;
  static constexpr int UI = 5;
  static constexpr int Background = 8;
  static constexpr std::uint32_t Bit(int layer) { return std::uint32_t{1} << (layer & 31); }
};

class Drawable : public Component {
 public:
  /// Sorting: lower layers first, then lower orders, then farther from the camera, then older.
  int sortingLayer = 0;
  int sortingOrder = 0;
  /// Culling layer (RenderLayer::Default, UI, Background, or any number below 32).
  int layer = RenderLayer::Default;
  /// Hidden drawables stay enabled (their component keeps running) but add nothing.
  bool visible = true;

  /// Adds this frame's geometry for the camera `context` draws for.
  virtual void Draw(DrawContext& context) const = 0;

  /// Order of creation, the last tie-breaker of sorting.
  std::uint64_t serial() const { return serial_; }

  ~Drawable() override;

 protected:
  Drawable();
  Drawable(const Drawable& other);

 private:
  friend class Renderer;
  std::uint64_t serial_ = 0;
  int registryIndex_ = -1;
};

}  // namespace engine
