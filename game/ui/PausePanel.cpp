/*
 * Stops and restarts a run around a modal screen. OnEnable sets the time scale to 0, stops the
 * music and registers the panel for the sights' hook; OnDisable lets time run again and, unless
 * something else holds it, the music. A press seen by Update and a call through the hook both end
 * in Close, which asks UIManager to hide the panel. The count of showings decides whether closing
 * also posts the tutorial's start events.
 */
#include "game/ui/PausePanel.h"

#include <memory>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Text.h"
#include "game/content/SongRules.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/flow/GameManager.h"
#include "game/flow/KeyBindings.h"
#include "game/play/BigBox.h"
#include "game/play/SightControl.h"
#include "game/play/TouchControl.h"
#include "game/play/TouchControl_1.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

PausePanel* shown = nullptr;  // the panel while it is up, for the sights' hook

// Looks through every pointer event of the frame, so a tap that goes down and up within one frame
// still counts.
bool PressedThisFrame() {
  for (const engine::PointerInput& step : engine::Input::pointerEvents())
    if (step.action == engine::PointerAction::Down) return true;
  const KeyBindings& keys = KeyBindings::Current();
  if (engine::Input::GetKeyDown(keys.Code(KeyAction::Pause)) || engine::Input::GetKeyDown(keys.Code(KeyAction::PauseAlt)))
    return true;
  for (const char* key : {"Return", "Keypad Enter"})
    if (engine::Input::GetKeyDown(key)) return true;
  return false;
}

void SetText(engine::Transform* root, const char* path, std::string_view text) {
  engine::Transform* found = root->Find(path);
  if (auto* label = found ? found->gameObject()->GetComponent<engine::Text>() : nullptr) label->SetText(text);
}

bool InTutorial() {
  const std::shared_ptr<SongData>& song = GameManager::Instance().curSong;
  return song && IsTutorial(song->SongID);
}

}  // namespace

void PausePanel::Awake() {
  UIBase::Awake();
  Icon = FindPart(transform(), kIconPath);
  // Read once, before a bob has moved the icon: IconAnmi goes back to this height on each start.
  if (Icon) iconRestY_ = Icon->transform()->localPosition.y;
}

void PausePanel::OnEnable() {
  shown = this;
  SightControl::ClosePausePanel = &CloseFromSight;
  shownFrame_ = engine::Time::frameCount();
  closing_ = false;
  ++i;
  if (engine::GameObject* icon = Icon.Get()) icon->transform()->localPosition.x = 0;
  // The tutorial's first pause is its start screen.
  const bool startScreen = InTutorial() && i == 1;
  SetText(transform(), kTitlePath, startScreen ? "TUTORIAL" : "PAUSED");
  SetText(transform(), kHintPath, startScreen ? "Touch the screen to start" : "Touch the screen to play on");
  engine::Time::SetTimeScale(0);
  if (RunMusic* music = RunState::Music()) music->StopBgSound();
  IconAnmi();
}

void PausePanel::RefreshUI() {
  shownFrame_ = engine::Time::frameCount();
  closing_ = false;
}

void PausePanel::IconAnmi() {
  engine::GameObject* icon = Icon.Get();
  if (!icon) return;
  engine::Transform* t = icon->transform();
  engine::Tween::KillTweensOf(t);
  t->localScale = engine::Vec3{1, 1, 1};
  t->localPosition.y = iconRestY_;
  engine::TweenLocalPositionY(t, iconRestY_ - 40, 0.45f).SetUpdate(true).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
  engine::TweenLocalScale(t, 0.88f, 0.45f).SetUpdate(true).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
}

void PausePanel::Update() {
  if (closing_ || engine::Time::frameCount() == shownFrame_ || !PressedThisFrame()) return;
  Close();
}

void PausePanel::Close() {
  // The touch that closes the panel begins no drag on the sights.
  if (SightControl* left = TouchControl::Instance.Get()) left->isTouching = false;
  if (SightControl* right = TouchControl_1::Instance.Get()) right->isTouching = false;
  // A second call during the hide animation, or on a hidden panel, asks for no second hide; the
  // sights are released even then.
  if (closing_ || !gameObject()->activeInHierarchy()) return;
  closing_ = true;
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::PAUSE, true);
}

// Returns true when the panel was up, even if it was already closing.
bool PausePanel::CloseFromSight() {
  if (!shown || !shown->gameObject()->activeInHierarchy()) return false;
  shown->Close();
  return true;
}

void PausePanel::OnDisable() {
  // Only the registered panel clears the hook, so one disabled late does not unhook a panel shown
  // after it.
  if (shown == this) {
    shown = nullptr;
    if (SightControl::ClosePausePanel == &CloseFromSight) SightControl::ClosePausePanel = nullptr;
  }
  engine::Time::SetTimeScale(1);
  // A tutorial miss holds the music, with the note field, until its tip is dragged: the music must
  // not run on under a field that stands still.
  const bool heldByTutorial = RunState::IsPlaying && !BigBox::ISMOVE;
  if (!GameManager::Instance().LoginVideo) {
    if (!heldByTutorial)
      if (RunMusic* music = RunState::Music()) music->ResumeBgSound();
    if (engine::GameObject* icon = Icon.Get()) engine::Tween::KillTweensOf(icon->transform());
  }
  // OnEnable has counted this showing, so i is 1 on the first one and a later pause of the
  // tutorial just resumes. The time scale is back at 1 before these are posted, GameStart last.
  if (InTutorial() && i <= 1) {
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::LoginNote, this);
    EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameStart, this);
  }
}

void PausePanel::OnDestroy() {
  if (shown != this) return;
  shown = nullptr;
  if (SightControl::ClosePausePanel == &CloseFromSight) SightControl::ClosePausePanel = nullptr;
}

}  // namespace game
