#pragma once
// Settings for a whole subtree of a canvas: an opacity that multiplies every graphic below, whether
// its graphics can be hit by pointers, and whether its controls react. Groups nest (alphas multiply,
// a false anywhere wins) up to a group that ignores its parents.
#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  /// False: pointers pass through this subtree's graphics to what lies below.
  bool blocksRaycasts = true;
  /// True: the groups above this one have no say here.
  bool ignoreParentGroups = false;

  /// Whether the groups on `object` and above let its controls react.
  static bool AllowsInteraction(const GameObject* object);
  /// Whether the groups on `object` and above let its graphics take pointer hits.
  static bool AllowsRaycasts(const GameObject* object);
  /// The product of the groups' alphas on `object` and above.
  static float AlphaOf(const GameObject* object);
};

}  // namespace engine
