/*
 * Counts frames and the real time they took, and writes the average to a text whenever a measuring
 * period is over. Create builds the overlay once and hands its text to label, which Update writes
 * to.
 */
#include "game/ui/ShowFPS.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {
namespace {
constexpr const char* kObjectName = "ShowFPS";
// Above every panel of the panel manager's canvas.
constexpr int kSortingOrder = 1000;
}  // namespace

ShowFPS* ShowFPS::Create() {
  if (engine::GameObject* existing = engine::GameObject::Find(kObjectName))
    if (auto* overlay = existing->GetComponent<ShowFPS>()) return overlay;
  engine::GameObject* root = engine::GameObject::Create(kObjectName);
  engine::Object::DontDestroyOnLoad(root);
  if (auto* canvas = root->AddComponent<engine::Canvas>()) canvas->sortingOrder = kSortingOrder;
  engine::GameObject* textObject = engine::GameObject::Create("Text");
  textObject->transform()->SetParent(root->transform(), false);
  if (auto* rect = textObject->AddComponent<engine::RectTransform>()) {
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({50, -20});
    rect->SetSizeDelta({300, 300});
  }
  auto* overlay = root->AddComponent<ShowFPS>();
  auto* text = textObject->AddComponent<engine::Text>();
  // Without a text, label stays empty: Update keeps measuring and draws nothing.
  if (!overlay || !text) return overlay;
  text->fontSize = 40;
  text->color = {1, 0.5f, 0, 1};
  text->alignment = engine::TextAlign::Left;
  text->verticalAlignment = engine::TextAnchor::Top;
  text->raycastTarget = false;
  text->SetText("FPS: 0");
  overlay->label = text;
  return overlay;
}

void ShowFPS::Update() {
  ++m_FrameCount;
  // Unscaled time, so a changed time scale does not bend the measurement.
  timePassed += engine::Time::unscaledDeltaTime();
  // At a steady 60 frames a second the period ends around the 121st frame, as 120 frames make 2
  // seconds and the time must exceed that: 121 / 2.017 is shown as "60.0".
  if (timePassed <= fpsMeasuringDelta) return;
  m_FPS = static_cast<float>(m_FrameCount) / timePassed;
  m_FrameCount = 0;
  timePassed = 0;
  char line[32];
  std::snprintf(line, sizeof line, "FPS: %.1f", static_cast<double>(m_FPS));
  if (engine::Text* text = label.Get()) text->SetText(line);
}

}  // namespace game
