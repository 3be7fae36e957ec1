/*
 * Combines the settings of the enabled canvas groups on an object and its ancestors. The three
 * queries share one upward walk and differ in the starting value and in how each group is folded
 * in; a null object or one without groups yields that starting value.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {
namespace {

/// Folds `step(group, value)` over the enabled groups from `object` up to one that ignores its parents.
template <class T, class Step>
T FoldGroups(const GameObject* object, T value, Step step) {
  for (const Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr; t = t->parent()) {
    const GameObject* at = t->gameObject();
    for (int i = 0; i < at->componentCount(); ++i) {
      const auto* group = dynamic_cast<const CanvasGroup*>(at->GetComponentAt(i));
      if (group == nullptr || !group->IsAlive() || !group->enabled()) continue;
      value = step(*group, value);
      // The ignoring group itself has already been counted; only what comes after it is skipped.
      if (group->ignoreParentGroups) return value;
    }
  }
  return value;
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
  return FoldGroups(object, true, [](const CanvasGroup& g, bool v) { return v && g.interactable; });
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
  return FoldGroups(object, true, [](const CanvasGroup& g, bool v) { return v && g.blocksRaycasts; });
}

float CanvasGroup::AlphaOf(const GameObject* object) {
  // Two groups of 0.5 on the way up give 0.25.
  return FoldGroups(object, 1.0f, [](const CanvasGroup& g, float v) { return v * g.alpha; });
}

}  // namespace engine
