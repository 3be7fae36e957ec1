#pragma once
// The one persistent camera of the game: the first kept across scene loads, a later copy removed.
#include "game/core/Singleton.h"

namespace game {

class MainCamera : public Singleton<MainCamera> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline MainCamera*& instance = _instance;

 protected:
  void Awake() override;
};

}  // namespace game
