/*
 * Keeps the list of enabled canvases, fits them to the screen and draws their trees. OnEnable,
 * OnDisable and the destructor maintain the list; DrawAll takes the outermost canvases from
 * RootsInDrawOrder, which refreshes and sorts them, then walks each tree with matrix, alpha and
 * clip box passed down by value. Without a camera, world units are screen pixels with y up, while
 * screen points have y down, so the conversions flip y.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct CanvasState {
  std::vector<Canvas*> enabled;  // active and enabled canvases, outermost or not
  std::vector<Canvas*> roots;    // reused by RootsInDrawOrder
  std::uint64_t nextSerial = 1;
};

// A function-local static is built on first use, so a canvas constructed during static
// initialisation still finds it ready.
CanvasState& C() {
  static CanvasState state;
  return state;
}

bool IsOutermost(const Canvas* canvas) {
  for (const Transform* t = canvas->transform()->parent(); t != nullptr; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>() != nullptr) return false;
  return true;
}

/// `clip` is the screen box of the masks above (`clipped` false: none).
void DrawTree(const Canvas& canvas, const Transform* t, const Mat4& toWorld, float alpha, bool clipped,
              PixelBox clip) {
  const GameObject* object = t->gameObject();
  const int count = object->componentCount();
  for (int i = 0; i < count; ++i) {
    const auto* group = dynamic_cast<const CanvasGroup*>(object->GetComponentAt(i));
    // Groups apply before the object's own graphics are submitted. With 0.5 inherited and a group
    // alpha of 0.8 the result is 0.4, or 0.8 if the group ignores its parents.
    if (group != nullptr && group->IsAlive() && group->enabled())
      alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
  }
  // Zero alpha skips only this object's graphics. The children are still walked, since a group
  // below that ignores its parents can be visible again.
  if (alpha > 0) {
    const CanvasDrawContext context{&canvas, toWorld, alpha, canvas.sortingOrder, clipped, clip};
    for (int i = 0; i < count; ++i) {
      const auto* graphic = dynamic_cast<const Graphic*>(object->GetComponentAt(i));
      if (graphic != nullptr && graphic->isActiveAndEnabled()) graphic->Submit(context);
    }
  }
  // Masks are read after the graphics were submitted, so they clip the children and not the
  // object's own graphics. The first mask sets the box outright, because clip holds nothing
  // meaningful while clipped is false.
  for (int i = 0; i < count; ++i) {
    const auto* mask = dynamic_cast<const RectMask*>(object->GetComponentAt(i));
    if (mask == nullptr || !mask->isActiveAndEnabled()) continue;
    const PixelBox box = mask->ScreenBox(&canvas, toWorld);
    clip = clipped ? RectMask::Intersect(clip, box) : box;
    clipped = true;
  }
  if (clipped && (clip.w <= 0 || clip.h <= 0)) return;  // nothing of the children can show
  for (int i = 0; i < t->childCount(); ++i) {
    const Transform* child = t->GetChild(i);
    const GameObject* childObject = child->gameObject();
    // Testing activeSelf is enough here: the walk starts at an active root and never enters an
    // inactive child.
    if (childObject->IsAlive() && childObject->activeSelf())
      DrawTree(canvas, child, toWorld * child->localMatrix(), alpha, clipped, clip);
  }
}

}  // namespace

Canvas::Canvas() : serial_(C().nextSerial++) {}

// The copy takes a new serial, since draw order relies on serials being distinct, and joins the
// enabled list only through its own OnEnable.
Canvas::Canvas(const Canvas& other)
    : Component(other),
      renderMode(other.renderMode),
      worldCamera(other.worldCamera),
      planeDistance(other.planeDistance),
      sortingOrder(other.sortingOrder),
      referenceResolution(other.referenceResolution),
      matchWidthOrHeight(other.matchWidthOrHeight),
      scaleFactor_(other.scaleFactor_),
      serial_(C().nextSerial++) {}

// The list holds raw pointers, so a canvas must leave it before its memory goes.
Canvas::~Canvas() { std::erase(C().enabled, this); }

void Canvas::Awake() {
  if (rectTransform() == nullptr) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  // The search prevents a second entry, which would make the canvas be drawn twice.
  if (std::find(C().enabled.begin(), C().enabled.end(), this) == C().enabled.end()) C().enabled.push_back(this);
  Refresh();
}

void Canvas::OnDisable() { std::erase(C().enabled, this); }

RectTransform* Canvas::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Camera* Canvas::eventCamera() const {
  if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
  Camera* camera = worldCamera.Get();
  return camera != nullptr && camera->isActiveAndEnabled() ? camera : nullptr;
}

void Canvas::Refresh() {
  RectTransform* rect = rectTransform();
  if (rect == nullptr) return;
  const Camera* camera = eventCamera();
  float x = 0, y = 0;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (camera != nullptr) camera->PixelRect(x, y, w, h);
  // A floor of one pixel keeps the logarithms finite and the scale above zero for the division at
  // the end.
  w = std::max(w, 1.0f);
  h = std::max(h, 1.0f);
  const float refW = std::max(referenceResolution.x, 1.0f), refH = std::max(referenceResolution.y, 1.0f);
  // Blending logarithms makes doubling and halving cancel out. A 2160 by 1920 screen against 1080
  // by 1920 gives logs 1 and 0: a match of 0 scales by 2, 1 by 1, and 0.5 by about 1.41.
  const float logScale = LerpUnclamped(std::log2(w / refW), std::log2(h / refH), Clamp01(matchWidthOrHeight));
  scaleFactor_ = std::exp2(logScale);

  Transform* t = transform();
  if (camera != nullptr) {
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    const Vec3 centre = camera->ScreenToWorldPoint({cx, cy, planeDistance});
    // World distance between two points one pixel apart at planeDistance; multiplied by the scale
    // factor it gives the world size of one canvas unit.
    const float unitsPerPixel = Distance(centre, camera->ScreenToWorldPoint({cx + 1, cy, planeDistance}));
    t->SetPosition(centre);
    t->SetEulerAngles(camera->transform()->eulerAngles());
    const float s = unitsPerPixel * scaleFactor_;
    t->localScale = {s, s, s};
  } else {
    t->SetPosition({w * 0.5f, h * 0.5f, 0});
    t->SetEulerAngles({});
    t->localScale = {scaleFactor_, scaleFactor_, scaleFactor_};
  }
  // The size is in canvas units, so the scale is divided out: 2160 by 1920 pixels at scale 2
  // become 1080 by 960 units.
  rect->SetSizeDelta({w / scaleFactor_, h / scaleFactor_});
}

Vec2 Canvas::WorldToScreen(const Canvas* canvas, Vec3 world) {
  const Camera* camera = canvas != nullptr ? canvas->eventCamera() : nullptr;
  if (camera != nullptr) return camera->WorldToScreenPoint(world).xy();
  return {world.x, static_cast<float>(Screen::height()) - world.y};
}

bool Canvas::ScreenRay(const Canvas* canvas, Vec2 screen, Vec3& origin, Vec3& direction) {
  const Camera* camera = canvas != nullptr ? canvas->eventCamera() : nullptr;
  if (camera != nullptr) {
    origin = camera->ScreenToWorldPoint({screen.x, screen.y, 1});
    // Two depths under the same screen point span the ray; the direction is left unnormalised, and
    // a zero length reports failure.
    direction = camera->ScreenToWorldPoint({screen.x, screen.y, 2}) - origin;
    return direction.Length() > 0;
  }
  // The ray starts one unit before the overlay plane at z 0 and points towards it.
  origin = {screen.x, static_cast<float>(Screen::height()) - screen.y, -1};
  direction = {0, 0, 1};
  return true;
}

std::span<Canvas* const> Canvas::RootsInDrawOrder() {
  CanvasState& s = C();
  s.roots.clear();
  for (Canvas* canvas : s.enabled)
    if (canvas->isActiveAndEnabled() && IsOutermost(canvas)) s.roots.push_back(canvas);
  // The order below reads sortingOrder, camera and serial; the refresh gives each root its current
  // place and scale for the caller.
  for (Canvas* canvas : s.roots) canvas->Refresh();
  std::sort(s.roots.begin(), s.roots.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    const bool aOverlay = a->eventCamera() == nullptr, bOverlay = b->eventCamera() == nullptr;
    if (aOverlay != bOverlay) return bOverlay;  // overlays over camera canvases of the same order
    // Serials grow with construction, so older canvases draw first. As no two are equal, the
    // unstable sort still gives the same order on each call.
    return a->serial_ < b->serial_;
  });
  return s.roots;
}

void Canvas::DrawAll() {
  for (const Canvas* canvas : RootsInDrawOrder()) {
    const Transform* t = canvas->transform();
    DrawTree(*canvas, t, t->localToWorld(), 1.0f, false, PixelBox{});
  }
}

// The serial counter keeps running, so canvases made after the reset cannot share a serial with
// earlier ones.
void Canvas::ResetClassState() {
  C().enabled.clear();
  C().roots.clear();
}

}  // namespace engine
