/*
 * Assembles overlay objects step by step: MakeRoot gives the canvas, MakeChild hangs placed
 * rectangles below it, and the Add functions put a picture, label or click handler on an object.
 * The Add functions for pictures and labels return null when the component can't be added, so
 * callers must check.
 */
#include "game/ui/AdOverlayParts.h"

#include <string>
#include <utility>

#include "engine/render/SpriteCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game::adoverlay {

engine::GameObject* MakeRoot(std::string_view name, int sortingOrder) {
  engine::GameObject* root = engine::GameObject::Create(std::string(name));
  engine::Object::DontDestroyOnLoad(root);
  if (auto* canvas = root->AddComponent<engine::Canvas>()) canvas->sortingOrder = sortingOrder;
  return root;
}

engine::GameObject* MakeChild(engine::GameObject* parent, std::string_view name, const Place& place) {
  engine::GameObject* child = engine::GameObject::Create(std::string(name));
  child->transform()->SetParent(parent->transform(), false);
  if (auto* rect = child->AddComponent<engine::RectTransform>()) {
    // Size is relative to the anchors: with kFullScreen's anchors at 0 and 1, a size of 0 fills
    // the parent.
    rect->SetAnchors(place.anchorMin, place.anchorMax);
    rect->SetPivot(place.pivot);
    rect->SetAnchoredPosition(place.position);
    rect->SetSizeDelta(place.size);
  }
  return child;
}

engine::Image* AddPicture(engine::GameObject* object, std::string_view sprite, engine::Color color) {
  auto* image = object->AddComponent<engine::Image>();
  if (!image) return nullptr;
  image->sprite = engine::SpriteCache::GetSprite(sprite);
  // `color` is a fallback only; a loaded sprite keeps the image's default colour.
  if (!image->sprite) image->color = color;
  return image;
}

engine::Text* AddLabel(engine::GameObject* object, std::string_view text, int fontSize, engine::Color color) {
  auto* label = object->AddComponent<engine::Text>();
  if (!label) return nullptr;
  label->fontSize = fontSize;
  label->color = color;
  // Keeps the label from catching touches meant for a button under it.
  label->raycastTarget = false;
  label->SetText(text);
  return label;
}

void AddClick(engine::GameObject* object, std::function<void()> click) {
  if (auto* button = object->AddComponent<engine::Button>()) button->onClick.AddListener(std::move(click));
}

}  // namespace game::adoverlay
