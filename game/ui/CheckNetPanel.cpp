/*
 * Adds up frame time and picks the text by the highest threshold passed, testing from 2 s
 * downwards; the 2 s step also zeroes the clock, so its single dot stays for the next half second.
 */
#include "game/ui/CheckNetPanel.h"

#include "engine/core/Time.h"
#include "game/ui/PanelParts.h"

namespace game {

void CheckNetPanel::Awake() {
  UIBase::Awake();
  connectingText = FindPart<engine::Text>(transform(), "bg/connectingText");
}

void CheckNetPanel::Update() {
  textTime += engine::Time::deltaTime();
  engine::Text* text = connectingText.Get();
  if (!text) return;
  if (textTime >= 2) {
    text->SetText("Network Connecting.");
    textTime = 0;
  } else if (textTime >= 1.5f) {
    text->SetText("Network Connecting..");
  } else if (textTime >= 1) {
    text->SetText("Network Connecting...");
  } else if (textTime >= 0.5f) {
    text->SetText("Network Connecting....");
  }
}

}  // namespace game
