/*
 * Fills the song list with rows for the songs and their promotion slots, then sends the entries in
 * from the side. The base fill runs first, and the position each entry has afterwards becomes the
 * target of its slide.
 */
#include "game/ui/SongScroll.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "game/ui/CellSlide.h"

namespace game {

engine::Component* SongScroll::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* scroll = object.AddComponent<SongScroll>();
  if (!scroll) return nullptr;
  ReadFields(*scroll, fields);
  fields.Read("mask", scroll->maskPath_);
  return scroll;
}

void SongScroll::Awake() {
  UIScroll::Awake();
  if (!maskPath_.empty())
    if (engine::Transform* found = transform()->Find(maskPath_)) mask = found->gameObject();
}

// Eight songs give 4 / 5 + 1 = 1 slot, nine give 5 / 5 + 1 = 2.
int SongScroll::PromoSlots(int songs) { return songs - 4 <= 0 ? 1 : (songs - 4) / 5 + 1; }

void SongScroll::initScroll(const SongDataList& scrollList, int /*listCount*/) {
  const int songs = static_cast<int>(scrollList.size());
  // The caller's count is ignored; nine songs make 9 + 2 = 11 rows.
  UIScroll::initScroll(scrollList, songs + PromoSlots(songs));
  engine::RectTransform* holder = content.Get();
  if (!holder) return;
  engine::Transform* parent = holder->transform();
  for (int i = 0; i < parent->childCount(); ++i) {
    engine::Transform* child = parent->GetChild(i);
    const engine::Vec3 at = child->localPosition;
    engine::Tween::KillTweensOf(child);
    child->localPosition = {kCellSlideFromX, at.y, at.z};
    auto slide = engine::TweenLocalPosition(child, at, kCellSlideSeconds);
    CellSlide(slide, i);
  }
}

}  // namespace game
