/*
 * Turns key presses into HUD pauses and sight moves, and opens the pause panel when the
 * application's pause state changes. Both paths ask RunTakesInput first, so neither acts outside a
 * run or under a panel.
 */
#include "game/flow/PlayShortcuts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/core/GameConfig.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/flow/KeyBindings.h"
#include "game/play/GameDataUI.h"
#include "game/play/SightDrag.h"

namespace game {
namespace {

GameDataUI* Display() {
  engine::GameObject* object = engine::GameObject::Find("Canvas/GameDataUI");
  return object ? object->GetComponent<GameDataUI>() : nullptr;
}

}  // namespace

bool PlayShortcuts::RunTakesInput() const {
  // TimeReady::Begin sets LoginNote, so the keys already work during the countdown.
  if (!GameConfig::LoginNote || !GameManager::IsPlay || GameDataUI::GameEnd) return false;
  for (UIType panel : {UIType::PAUSE, UIType::REVIVE, UIType::GAMEOVER, UIType::LOAD})
    if (PanelRequests::IsActive(panel)) return false;
  return true;
}

void PlayShortcuts::Update() {
  const int frame = engine::Time::frameCount();
  if (PanelRequests::IsActive(UIType::PAUSE)) pauseSeenFrame_ = frame;
  // With the panel last seen in frame 100, frame 101 is still skipped and 102 takes keys again.
  // The initial -2 lets even frame 0 through.
  if (frame - pauseSeenFrame_ <= 1 || !RunTakesInput()) return;
  const KeyBindings& keys = KeyBindings::Current();
  if (engine::Input::GetKeyDown(keys.Code(KeyAction::Pause)) || engine::Input::GetKeyDown(keys.Code(KeyAction::PauseAlt))) {
    // Pausing ends the frame's input, so a lane key pressed in the same frame is dropped.
    if (GameDataUI* display = Display()) display->PauseGameBtn();
    return;
  }
  constexpr struct {
    KeyAction action;
    SightSide side;
    int lane;
  } kLaneKeys[] = {{KeyAction::LeftLane, SightSide::Left, 0},
                   {KeyAction::DownLane, SightSide::Left, 1},
                   {KeyAction::UpLane, SightSide::Right, 2},
                   {KeyAction::RightLane, SightSide::Right, 3}};
  // Two keys of one side pressed in the same frame are both injected, in table order.
  for (const auto& lane : kLaneKeys)
    if (engine::Input::GetKeyDown(keys.Code(lane.action))) InjectSightDrag(lane.side, kSightLaneX[lane.lane]);
}

void PlayShortcuts::OnApplicationPause(bool) {
  // Away from the window during a run the pause panel opens, and back it is still open, so the run
  // waits for the player's touch or key.
  if (RunTakesInput() && !GameManager::Instance().LoginVideo) PanelRequests::ShowPanel(UIType::PAUSE, true);
}

}  // namespace game
