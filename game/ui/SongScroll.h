#pragma once
// The main menu's song list: a UIScroll whose rows mix the songs with promotion slots (one after
// the first three songs, then one after every five), and whose entries slide in from x = 800
// one after another each time it is filled (CellSlide.h).
#include <string>

#include "engine/core/Weak.h"
#include "game/ui/UIScroll.h"

namespace game {

class SongScroll : public UIScroll {
 public:
  /// The mask the list shows through (layout only).
  engine::Weak<engine::GameObject> mask;

  /// Promotion slots of a list of `songs` songs: 1 up to four songs, else (songs - 4) / 5 + 1.
  static int PromoSlots(int songs);

  /// Fills the list with the songs and their promotion slots, then runs the entry animation.
  void initScroll(const SongDataList& scrollList, int listCount) override;

  /// Reads the list's fields and "mask" (a path from this object).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;

 private:
  std::string maskPath_;
};

}  // namespace game
