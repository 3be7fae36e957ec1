#pragma once
// A one-shot stage effect: plays its animator's state once and deactivates its object when the
// state has played through.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class EffectManager : public engine::Component {
 public:
  engine::AnimatorStateInfo info;    ///< the state last read
  engine::Animator* ani = nullptr;   ///< its animator
  engine::GameObject* Light = nullptr;  ///< not used

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace game
