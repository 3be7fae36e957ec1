#pragma once
// The frame's draw. For each camera in order of depth it clears the camera's viewport, asks the
// drawables of its layers for quads, sorts them (sorting layer, order, farther first, older first)
// and draws them with SDL_RenderGeometry, batched by texture. On a software renderer, quads that
// are upright rectangles (turned only by quarter turns, no perspective) are blitted instead, which
// it does far faster than rasterizing triangles. Then the screen quads that other modules (the UI
// canvas) submitted are drawn on top, sorted by their order. Without a target nothing is drawn and
// submissions are dropped. Containers are reused: a frame allocates nothing once they have grown.
#include <cstdint>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class Camera;
class Drawable;
class Font;
class Texture;
struct TextLayout;

/// A textured quad in screen pixels (origin top-left of the game's screen, y down).
struct ScreenQuad {
  /// Null draws a flat colour. Must stay alive until the frame is drawn.
  Texture* texture = nullptr;
  /// Top-left, top-right, bottom-right, bottom-left.
  Vec2 corners[4];
  /// Texture coordinates of the top-left and bottom-right corners (0..1); swap to flip.
  Vec2 uvMin{0, 0};
  Vec2 uvMax{1, 1};
  Color color;
  /// Lower orders are drawn first; equal orders in submission order.
  int order = 0;
  /// Only the part inside `clip` (screen pixels) is drawn when `clipped`.
  bool clipped = false;
  PixelBox clip;
};

/// Counts of the last drawn frame.
struct FrameStats {
  int cameras = 0;
  int items = 0;        ///< drawable items and screen quads drawn
  int batches = 0;      ///< SDL_RenderGeometry calls
  int vertices = 0;     ///< vertices of those calls
  int blits = 0;        ///< quads copied or filled as rectangles
};

class Renderer {
 public:
  /// The target drawn into, or none ("draw nothing"). The target is the caller's; it detaches
  /// itself when destroyed.
  static void SetTarget(RenderTarget* target);
  static RenderTarget* target();
  /// Draws one frame into the target and presents it. The frame loop calls it in its render phase.
  static void DrawFrame();

  /// Queues a screen quad for the next drawn frame.
  static void SubmitScreenQuad(const ScreenQuad& quad);
  /// Queues the glyphs of a laid-out text: layout pixels times `scale` from `origin` (screen pixels).
  static void SubmitScreenText(const Font& font, const TextLayout& layout, Vec2 origin, float scale, Color color,
                               int order, const PixelBox* clip = nullptr);
  /// Called at the start of every drawn frame so a module can submit its screen quads (the UI
  /// canvas). Returns an id for RemoveScreenSource.
  static int AddScreenSource(Callback<void()> source);
  static void RemoveScreenSource(int id);

  static const FrameStats& lastFrame();

  /// Forgets the target, the queued quads and the screen sources (a class-wide reset).
  static void ResetClassState();
  /// Adds DrawFrame to the Render phase (the installer of EngineSystem::Render).
  static void InstallFrameSystem();

 private:
  friend class Drawable;
  friend class Camera;
  friend class DrawContext;
  static void Register(Drawable* drawable);
  static void Unregister(Drawable* drawable);
  static void Register(Camera* camera);
  static void Unregister(Camera* camera);
};

}  // namespace engine
