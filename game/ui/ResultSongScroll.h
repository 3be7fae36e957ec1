#pragma once
// The result panel's list of suggested songs: a UIScroll without promotion slots or entry animation.
#include "game/ui/UIScroll.h"

namespace game {

class ResultSongScroll : public UIScroll {
 public:
  void onScrollDrag() override;

  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);
};

}  // namespace game
