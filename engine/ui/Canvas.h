#pragma once
// The root of a UI tree: fits its rect to the screen, scaled from a reference resolution, and draws
// the images and texts below it in hierarchy order (a parent before its children, siblings in
// order) as screen quads over the cameras' picture. Overlay canvases live in screen pixels; a canvas
// with a camera sits in front of it at planeDistance, so its objects have world positions that the
// camera projects onto their screen place. Put it on a root object; it adds its RectTransform.
#include <cstdint>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/render/Camera.h"

namespace engine {

class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  /// The camera of ScreenSpaceCamera mode; without a live one the canvas works as an overlay.
  Weak<Camera> worldCamera;
  /// Distance in front of the camera, world units.
  float planeDistance = 100;
  /// Canvases draw in increasing order, and the higher one is hit first.
  int sortingOrder = 0;
  /// The layout's size in canvas units; the screen scales it.
  Vec2 referenceResolution{1080, 1920};
  /// 0 scales by the width ratio (a portrait layout keeps its width), 1 by the height ratio;
  /// values between blend the two logarithmically.
  float matchWidthOrHeight = 0;

  /// Screen pixels per canvas unit, as of the last Refresh.
  float scaleFactor() const { return scaleFactor_; }
  RectTransform* rectTransform() const;
  /// The camera in use: worldCamera in camera mode when it is alive and active, else nullptr.
  Camera* eventCamera() const;

  /// Fits the canvas to the screen now: size, scale and (camera mode) place in front of the camera.
  /// The engine does it for every canvas before the UI's input and before drawing.
  void Refresh();

  /// Screen point (pixels, y down) of a world point seen through `canvas` (nullptr: an overlay).
  static Vec2 WorldToScreen(const Canvas* canvas, Vec3 world);
  /// The world ray under a screen point through `canvas` (nullptr: an overlay); false without a view.
  static bool ScreenRay(const Canvas* canvas, Vec2 screen, Vec3& origin, Vec3& direction);

  /// Refreshes every canvas and lists the outermost active ones in drawing order (the span lives
  /// until the next call).
  static std::span<Canvas* const> RootsInDrawOrder();
  /// Submits every canvas's graphics to the renderer (the renderer calls it each drawn frame).
  static void DrawAll();
  /// Forgets the enabled canvases (a class-wide reset).
  static void ResetClassState();

  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scaleFactor_ = 1;
  std::uint64_t serial_ = 0;
};

}  // namespace engine
