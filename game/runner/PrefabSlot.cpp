/*
 * Swaps placeholder objects for instances of the prefabs they name. A registered factory reads
 * each slot's path and rejects an empty one; FillAll later builds the instance under the
 * placeholder's parent, hands over name and position, and destroys the placeholder. The slots are
 * listed once before the loop, so slots inside a freshly built part are not visited by that call.
 */
#include "game/runner/PrefabSlot.h"

#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

bool PrefabSlot::FillAll(engine::GameObject& root) {
  std::vector<PrefabSlot*> slots;
  root.GetComponentsInChildren(slots, true);
  for (PrefabSlot* slot : slots) {
    engine::GameObject* place = slot->gameObject();
    const std::shared_ptr<engine::Prefab> prefab = engine::Prefab::Load(slot->prefab);
    engine::GameObject* part = prefab ? prefab->Instantiate(place->transform()->parent()) : nullptr;
    if (!part) {
      engine::Log::Error("PrefabSlot " + place->name() + ": cannot build \"" + slot->prefab + "\"");
      return false;
    }
    part->SetName(place->name());
    // The index must be read while the placeholder still exists, hence before the destroy below.
    part->transform()->SetSiblingIndex(place->transform()->GetSiblingIndex());
    engine::Object::DestroyImmediate(place);
  }
  return true;
}

namespace {
// {"type": "PrefabSlot", "prefab": "Prefabs/hud/Lanes"}
engine::Component* MakePrefabSlot(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* slot = object.AddComponent<PrefabSlot>();
  fields.Read("prefab", slot->prefab);
  if (slot->prefab.empty()) {
    fields.Fail("a slot needs the path of its prefab");
    return nullptr;
  }
  return slot;
}
VANTU_COMPONENT(PrefabSlot, "PrefabSlot", &MakePrefabSlot);
}  // namespace

}  // namespace game
