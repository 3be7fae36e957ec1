#include "game/content/SongRules.h"
#include "game/runner/PanelBot.h"

#include "engine/platform/Input.h"
#include "engine/render/Screen.h"
#include "game/core/GameConfig.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/play/BigBox.h"
#include "game/runner/UiTap.h"

namespace game {

void PanelBot::Step() {
  // The start screen is the first showing of the pause panel before the notes are out.
  const bool pauseShown = PanelRequests::IsActive(UIType::PAUSE);
  if (!GameConfig::LoginNote && !pauseShown) pauseShowings_ = 0;
  if (pauseShown && !pauseWasShown_) ++pauseShowings_;
  pauseWasShown_ = pauseShown;
  const std::shared_ptr<SongData>& song = GameManager::Instance().curSong;
  if (pauseShown && pauseShowings_ == 1 && song && IsTutorial(song->SongID)) {
    const engine::Vec2 middle{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
    engine::Input::InjectPointerDown(engine::Input::kMousePointerId, middle);
    engine::Input::InjectPointerUp(engine::Input::kMousePointerId, middle);
  }
  if (BigBox::Instance && BigBox::Instance->xinshoutip && BigBox::Instance->xinshoutip->activeInHierarchy())
    BigBox::Instance->DRAGTOUCH();
  // The revive offer is refused at once, once a showing.
  const bool reviveShown = PanelRequests::IsActive(UIType::REVIVE);
  if (reviveShown && !reviveAnswered_) reviveAnswered_ = TapUiObject(kGiveUpPath);
  if (!reviveShown) reviveAnswered_ = false;
}

}  // namespace game
