/*
 * Lays four lane markers out across the camera's width and scales them to the screen. Awake fills
 * the empty marker slots from the children, then Start resizes the tutorial bands, measures the
 * first marker's picture and places every marker from that one size. It reads CameraSetting's
 * values, so those must be set before Start.
 */
#include "game/play/TouchEffect.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/play/CameraSetting.h"

namespace game {

// The width left over by four markers is split into five gaps. Width 10 and size 1 give a gap of
// 1.2, so lane 0 sits at -1.65 × 2.2 = -3.63. The mask keeps the index within the four steps.
float TouchEffect::LaneX(int lane, float cameraWidth, float noteSize) {
  const float gap = (cameraWidth - 4 * noteSize) / 5;
  return kLaneSteps[static_cast<std::size_t>(lane & 3)] * (gap + noteSize);
}

void TouchEffect::Awake() {
  for (std::size_t lane = 0; lane < Note.size(); ++lane) {
    if (Note[lane]) continue;
    if (engine::Transform* child = transform()->Find(kMarkerNames[lane])) Note[lane] = child->gameObject();
  }
}

namespace {
// Tutorial bands keep their height on screen whatever its shape.
void FitBand(const std::string& path) {
  if (path.empty()) return;
  engine::GameObject* band = engine::GameObject::Find(path);
  auto* rect = band ? band->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  const engine::Rect r = rect->rect();
  rect->SetSize({r.width, r.height / CameraSetting::CameraMult});
}
}  // namespace

void TouchEffect::Start() {
  FitBand(TopTuoPath);
  FitBand(BottomTuoPath);
  engine::GameObject* first = Note[0].Get();
  if (!first) {
    engine::Log::Warning("TouchEffect: no lane marker " + std::string(kMarkerNames[0]));
    return;
  }
  // Without a picture NoteSize keeps its earlier value, 0 by default, and the layout still runs.
  if (const auto* renderer = first->GetComponent<engine::SpriteRenderer>(); renderer && renderer->sprite)
    NoteSize = renderer->sprite->worldSize().y;
  NoteWidth = (CameraSetting::CameraWidth - 4 * NoteSize) / 5;
  // A gap of exactly zero would divide by zero, so the ratio becomes 0.
  NoteSizemult = NoteWidth != 0 ? NoteSize / NoteWidth : 0;
  // All markers take the first one's height, which puts them on one line.
  const float y = first->transform()->localPosition.y;
  for (int lane = 0; lane < 4; ++lane) {
    engine::GameObject* marker = Note[static_cast<std::size_t>(lane)].Get();
    if (!marker) continue;
    engine::Transform* t = marker->transform();
    t->localPosition = {LaneX(lane, CameraSetting::CameraWidth, NoteSize), y, t->localPosition.z};
    const float mult = CameraSetting::CameraMult;
    // This multiplies the current scale, so a second Start would scale the markers again.
    t->localScale = {t->localScale.x * mult, t->localScale.y * mult, t->localScale.z};
  }
}

void TouchEffect::ResetClassState() { TouchEffect::NoteSizemult = 0; }

engine::Component* TouchEffect::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* c = object.AddComponent<TouchEffect>();
  if (!c) return nullptr;
  fields.Read("TopTuo", c->TopTuoPath);
  fields.Read("BottomTuo", c->BottomTuoPath);
  return c;
}

}  // namespace game
