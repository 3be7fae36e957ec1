/*
 * Gives panels their shared way to appear, leave, pause and resume. Field reading only stores
 * paths; Awake turns them into the body, the canvas group and the sprites that the animations
 * drive. OnShow activates the panel, lets the subclass refresh itself and then animates or snaps
 * to the full state, while OnHide plays the reverse and deactivates the panel at the end. Both
 * stop running animations first, so a show and a hide never compete for the same values.
 */
#include "game/ui/UIBase.h"

#include <nlohmann/json.hpp>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/ColorTweens.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"
#include "game/services/AudioManager.h"

namespace game {
namespace {
constexpr engine::Color kOpaqueWhite{1, 1, 1, 1};
constexpr engine::Color kClearWhite{1, 1, 1, 0};

// Panels animate on unscaled time: the pause panel stops the game's clock while it is shown.
engine::Tween Unscaled(engine::Tween tween) {
  tween.SetUpdate(true);
  return tween;
}

void PlayEffect(const char* name) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name, true, false);
}
}  // namespace

engine::Component* UIBase::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* panel = object.AddComponent<UIBase>();
  if (panel) ReadFields(*panel, fields);
  return panel;
}

void UIBase::ReadFields(UIBase& panel, engine::PrefabFields& fields) {
  fields.Read("bgform", panel.bgformPath_);
  fields.Read("canvasGroup", panel.canvasGroupPath_);
  fields.Read("canBackKey", panel.canBackKey);
  fields.Read("isBusy", panel.isBusy);
  const nlohmann::json& list = fields.Raw("objs3D");
  // The list is optional: a panel without it simply has no sprites to fade.
  if (list.is_null()) return;
  if (!list.is_array()) return fields.Fail("objs3D is not a list of paths");
  for (const nlohmann::json& path : list) {
    if (!path.is_string()) return fields.Fail("objs3D holds something that is not a path");
    panel.objs3DPaths_.push_back(path.get<std::string>());
  }
}

void UIBase::Awake() {
  engine::Transform* root = transform();
  // An empty path quietly means the part is not used, while a path that leads nowhere is logged;
  // both give null.
  auto find = [&](const std::string& path) -> engine::GameObject* {
    if (path.empty()) return nullptr;
    if (engine::Transform* found = root->Find(path)) return found->gameObject();
    engine::Log::Warning("UIBase of " + gameObject()->name() + ": no object at \"" + path + "\"");
    return nullptr;
  };
  if (!bgformPath_.empty()) bgform = find(bgformPath_);
  if (!canvasGroupPath_.empty()) {
    if (engine::GameObject* holder = find(canvasGroupPath_)) canvasGroup = holder->GetComponent<engine::CanvasGroup>();
  } else if (!canvasGroup) {
    // Falls back to a group on the panel's own object only when no path was given. A path that
    // fails to resolve does not reach this branch.
    canvasGroup = gameObject()->GetComponent<engine::CanvasGroup>();
  }
  for (const std::string& path : objs3DPaths_)
    if (engine::GameObject* holder = find(path))
      if (auto* sprite = holder->GetComponent<engine::SpriteRenderer>()) objs3D.emplace_back(sprite);
}

// These three panels appear and leave without the pop sounds.
bool UIBase::SoundsOff() const {
  return PanelType == UIType::MAIN || PanelType == UIType::LOAD || PanelType == UIType::GAMEOVER;
}

void UIBase::OnShow(bool animation) {
  gameObject()->SetActive(true);
  transform()->SetAsLastSibling();
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->blocksRaycasts = true;
  // Runs after blocksRaycasts is set, so an override can turn it off again, as TipPanel does.
  RefreshUI();
  if (!SoundsOff()) PlayEffect("popIn");
  engine::GameObject* body = bgform.Get();
  engine::CanvasGroup* group = canvasGroup.Get();
  StopAnimations();  // a hide still running would deactivate the panel it has just shown again

  // With a body the panel pops up from half size while it fades in; with only a group it just
  // fades, a little faster; otherwise it takes its final look at once.
  if (body && group && animation) {
    group->alpha = 0;
    Unscaled(engine::TweenAlpha(group, 1, 0.3f));
    body->transform()->localScale = engine::Vec3{0.5f, 0.5f, 0.5f};
    // OutBack carries the scale slightly past 1 before it settles, which gives the pop.
    Unscaled(engine::TweenLocalScale(body->transform(), 1.0f, 0.35f)).SetEase(engine::Ease::OutBack);
    for (const auto& sprite : objs3D)
      if (sprite) Unscaled(engine::TweenColorValue(sprite.Get(), kOpaqueWhite, 0.3f));
  } else if (group && animation) {
    group->alpha = 0;
    Unscaled(engine::TweenAlpha(group, 1, 0.2f));
    for (const auto& sprite : objs3D)
      if (sprite) Unscaled(engine::TweenColorValue(sprite.Get(), kOpaqueWhite, 0.2f));
  } else {
    // The full state must be written out here, because an earlier animated hide leaves the body at
    // scale 0.3 and the group at alpha 0.
    if (body) body->transform()->localScale = engine::Vec3{1, 1, 1};
    if (group) group->alpha = 1;
    for (const auto& sprite : objs3D)
      if (sprite) sprite->color = kOpaqueWhite;
  }
}

void UIBase::OnHide(bool animation) {
  if (!SoundsOff()) PlayEffect("popOut");
  engine::GameObject* body = bgform.Get();
  engine::CanvasGroup* group = canvasGroup.Get();
  StopAnimations();
  // Without a group there is nothing to fade, so the panel goes at once even if an animation was
  // asked for.
  if (!group || !animation) return Deactivate();
  // A panel on its way out takes no more touches: they reach what it uncovers.
  group->blocksRaycasts = false;
  // Sprites are not covered by the group's alpha and fade by their own colour, in no more time
  // than the panel takes to leave, so they are not cut off when it is deactivated.
  const float spriteSeconds = body ? 0.3f : 0.2f;
  for (const auto& sprite : objs3D)
    if (sprite) Unscaled(engine::TweenColorValue(sprite.Get(), kClearWhite, spriteSeconds));
  // The callbacks hold a weak reference because the panel may be destroyed before the animation
  // ends.
  engine::Weak<UIBase> self(this);
  // Just one tween carries the deactivation: the body's scale here, which lasts as long as the
  // fade, or the fade itself when there is no body.
  if (body) {
    Unscaled(engine::TweenAlpha(group, 0, 0.35f));
    Unscaled(engine::TweenLocalScale(body->transform(), 0.3f, 0.35f))
        .SetEase(engine::Ease::InBack)
        .OnComplete([self] {
          if (UIBase* panel = self.Get()) panel->Deactivate();
        });
  } else {
    Unscaled(engine::TweenAlpha(group, 0, 0.2f)).OnComplete([self] {
      if (UIBase* panel = self.Get()) panel->Deactivate();
    });
  }
}

// True once the panel is active and none of its show or hide tweens is running. A part that is
// absent or already destroyed does not hold the answer back.
bool UIBase::fullyShown() const {
  if (!gameObject()->activeInHierarchy()) return false;
  if (const engine::GameObject* body = bgform.Get(); body && engine::Tween::IsTweening(body->transform())) return false;
  if (const engine::CanvasGroup* group = canvasGroup.Get(); group && engine::Tween::IsTweening(group)) return false;
  for (const auto& sprite : objs3D)
    if (sprite && engine::Tween::IsTweening(sprite.Get())) return false;
  return true;
}

void UIBase::StopAnimations() {
  if (engine::GameObject* body = bgform.Get()) engine::Tween::KillTweensOf(body->transform());
  if (engine::CanvasGroup* group = canvasGroup.Get()) engine::Tween::KillTweensOf(group);
  for (const auto& sprite : objs3D)
    if (sprite) engine::Tween::KillTweensOf(sprite.Get());
}

// Moving to the first sibling puts the hidden panel behind the others; OnShow brings it back to
// the front.
void UIBase::Deactivate() {
  gameObject()->SetActive(false);
  transform()->SetAsFirstSibling();
}

// The panel stays visible at its current alpha and only stops reacting to input.
void UIBase::OnPause() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->blocksRaycasts = false;
    group->interactable = false;
  }
}

void UIBase::OnResume() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->blocksRaycasts = true;
    group->interactable = true;
  }
}

}  // namespace game
