#include "game/content/SongRules.h"
#include "game/runner/RunDirector.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Text.h"
#include "game/content/DataManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/PlayController.h"
#include "game/flow/PlayShortcuts.h"
#include "game/flow/SoundManager.h"
#include "game/play/BigBox.h"
#include "game/play/GameDataUI.h"
#include "game/play/SightControl.h"
#include "game/play/SightDrag.h"
#include "game/play/TouchControl.h"
#include "game/play/TouchControl_1.h"
#include "game/runner/PlayRunner.h"
#include "game/stage/BGManager.h"

namespace game {
namespace {

using SceneBus = EventManager<GameSceneEvent>;
using ResultsBus = EventManager<GameSceneEvent, GameDataUI*>;

RunDirector* current = nullptr;  // the director of the scene, for the panels' hooks

// A finger lifted on a sight's area while the pause stand-in shows closes it.
bool ClosePauseFromSight() {
  if (!current || !current->pauseOpen()) return false;
  current->ClosePause();
  return true;
}

// Keys that close the pause stand-in, besides any touch.
bool AnyResumeKeyDown() {
  for (const char* key : {"Space", "P", "Return", "Keypad Enter"})
    if (engine::Input::GetKeyDown(key)) return true;
  return false;
}

// A stand-in panel of the play screen ("Canvas/PausePanel", "Canvas/ResultsPanel"), or null.
engine::GameObject* Panel(const char* name) {
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  engine::Transform* panel = canvas ? canvas->transform()->Find(name) : nullptr;
  return panel ? panel->gameObject() : nullptr;
}

void SetLabel(engine::GameObject* panel, const char* child, std::string_view text) {
  engine::Transform* t = panel ? panel->transform()->Find(child) : nullptr;
  if (auto* label = t ? t->gameObject()->GetComponent<engine::Text>() : nullptr) label->SetText(text);
}

bool PointerWentDown() {
  for (const engine::PointerInput& step : engine::Input::pointerEvents())
    if (step.action == engine::PointerAction::Down) return true;
  return false;
}

}  // namespace

void RunDirector::Awake() {
  current = this;
  SightControl::ClosePausePanel = &ClosePauseFromSight;
  GameDataUI::OpenPausePanel = [] {
    if (current) current->OpenPause();
  };
  ResultsBus::AddListener(GameSceneEvent::OverGame, this,
                          [this](engine::Component*, GameDataUI* const& record) { OnOverGame(record); });
  SceneBus::AddListener(GameSceneEvent::Revive, this, [this](engine::Component*) { OnRevive(); });
}

void RunDirector::OnDestroy() {
  if (current != this) return;
  current = nullptr;
  SightControl::ClosePausePanel = nullptr;
  GameDataUI::OpenPausePanel = nullptr;
}

void RunDirector::Start() {
  // The stand-in pause panel takes the game's keys itself, so the game scene's own shortcuts stay off.
  if (engine::GameObject* keys = engine::GameObject::Find("PlayShortcuts"))
    if (auto* shortcuts = keys->GetComponent<PlayShortcuts>()) shortcuts->SetEnabled(false);
  StartRoutine(StartRun());
}

// The loading panel's stage step for a built-in or cached song, with the menu's start of the run as
// its action, then its final wait.
engine::Routine RunDirector::StartRun() {
  co_await engine::Wait(1.0f);
  const std::shared_ptr<SongData>& song = runner_->song();
  // The action: release every bundle, register the song's, start the run.
  DataManager::ABUnload();
  DataManager::ABLoadAssets(*song);
  if (!PlayController::instance || !PlayController::instance->InitGame(song)) {
    runner_->failure_ = PlayRunner::kUnreadableContent;
    co_return;
  }
  if (engine::GameObject* background = engine::GameObject::Find("Background"))
    if (auto* stage = background->GetComponent<BGManager>()) stage->AddBg(song);
  GameDataUI::ChangeHead(std::stoi(song->SongID));
  // The final wait ends at the end of the first frame at which the song list has been read; the
  // built-in list was read at start-up.
  co_await engine::EndOfFrame();
  released_ = true;
  if (IsTutorial(song->SongID)) {
    OpenPause();  // the tutorial's start screen: the pause panel's first showing
  } else {
    SceneBus::PostNotification(GameSceneEvent::LoginNote, this);
  }
}

void RunDirector::Update() {
  if (runner_->over()) {
    // The window holds the results until a key is pressed.
    if (!engine::Engine::headless() && (AnyResumeKeyDown() || engine::Input::GetKeyDown("Escape")))
      engine::Engine::RequestQuit();
    return;
  }
  if (pauseOpen_) {
    if (engine::Time::frameCount() != pauseOpenedFrame_ && (PointerWentDown() || AnyResumeKeyDown())) ClosePause();
    return;
  }
  if (!released_) return;
  if (engine::Input::GetKeyDown("Space") || engine::Input::GetKeyDown("P")) {
    if (GameDataUI* display = Display()) display->PauseGameBtn();  // posts GamePause, then opens the panel
    else OpenPause();
    return;
  }
  // Desktop keys: D and F put the left sight on lanes Left and Down, J and K the right one on Up
  // and Right.
  constexpr struct {
    const char* key;
    SightSide side;
    int lane;
  } kLaneKeys[] = {{"D", SightSide::Left, 0}, {"F", SightSide::Left, 1}, {"J", SightSide::Right, 2},
                   {"K", SightSide::Right, 3}};
  for (const auto& lane : kLaneKeys)
    if (engine::Input::GetKeyDown(lane.key)) InjectSightDrag(lane.side, kSightLaneX[lane.lane]);
}

void RunDirector::OpenPause() {
  if (pauseOpen_) return;
  pauseOpen_ = true;
  pauseOpenedFrame_ = engine::Time::frameCount();
  ++pauseCount_;
  engine::Time::SetTimeScale(0);
  if (SoundManager::instance) SoundManager::instance->StopBgSound();
  if (engine::GameObject* panel = Panel("PausePanel")) {
    const bool startScreen = IsTutorial(runner_->song()->SongID) && pauseCount_ == 1;
    SetLabel(panel, "Label", startScreen ? "Tutorial" : "Paused");
    SetLabel(panel, "Hint", startScreen ? "Touch the screen to start" : "Touch the screen to play on");
    panel->SetActive(true);
  }
}

void RunDirector::ClosePause() {
  if (!pauseOpen_) return;
  pauseOpen_ = false;
  if (engine::GameObject* panel = Panel("PausePanel")) panel->SetActive(false);
  // A touch that closes the panel begins no drag on the sights.
  if (SightControl* left = TouchControl::Instance.Get()) left->isTouching = false;
  if (SightControl* right = TouchControl_1::Instance.Get()) right->isTouching = false;

  engine::Time::SetTimeScale(1);
  // A tutorial miss holds the music, with the note field, until its tip is dragged: the music must
  // not run on under a field that stands still.
  const bool heldByTutorial = SoundManager::IsPlaying && !BigBox::ISMOVE;
  if (!GameManager::Instance().LoginVideo && !heldByTutorial && SoundManager::instance)
    SoundManager::instance->ResumeBgSound();
  if (IsTutorial(runner_->song()->SongID) && pauseCount_ <= 1) {
    SceneBus::PostNotification(GameSceneEvent::LoginNote, this);
    EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
    SceneBus::PostNotification(GameSceneEvent::GameStart, this);
  }
}

void RunDirector::OnApplicationPause(bool) {
  // Away from the window during a run the pause panel opens, and back it is still open (it opens
  // then if it was not), so the run waits for the player's touch or key.
  if (GameConfig::LoginNote && !refusing_ && !runner_->over()) OpenPause();
}

void RunDirector::OnOverGame(const GameDataUI* record) {
  // What the result panel does to the run: IsPlay cleared, the record taken.
  GameManager::IsPlay = false;
  if (!record) return;
  const ResultsRecord r = ResultsRecord::From(*record);
  runner_->OnRecord(r);
  // The window shows the record until a key is pressed.
  if (!engine::Engine::headless()) ShowResults(r);
}

void RunDirector::ShowResults(const ResultsRecord& r) {
  if (engine::GameObject* pause = Panel("PausePanel")) pause->SetActive(false);
  engine::GameObject* panel = Panel("ResultsPanel");
  if (!panel) return;
  SetLabel(panel, "Title", r.Songname);
  SetLabel(panel, "Score", std::to_string(r.Score_num));
  SetLabel(panel, "Counts", "Perfect " + std::to_string(r.Perfect_num) + "   Good " + std::to_string(r.Good_num) +
                                "   Miss " + std::to_string(r.Bad_num));
  std::string stars;
  for (int i = 0; i < 3; ++i) stars += i < r.stars ? "\u2605" : "\u2606";
  SetLabel(panel, "Stars", stars);
  SetLabel(panel, "Coins", "+" + std::to_string(r.Gold_num) + " coins");
  panel->SetActive(true);
}

void RunDirector::OnRevive() {
  // No revive panel yet: the offer is refused at once, as its give-up button does, on the next frame.
  if (refusing_) return;
  refusing_ = true;
  GameManager::IsPlay = false;
  StartRoutine([](RunDirector* self) -> engine::Routine {
    co_await engine::NextFrame();
    if (GameDataUI* display = self->Display()) display->OverGameBtn();
    self->refusing_ = false;
  }(this));
}

GameDataUI* RunDirector::Display() const {
  engine::GameObject* object = engine::GameObject::Find("Canvas/GameDataUI");
  return object ? object->GetComponent<GameDataUI>() : nullptr;
}

void RunDirector::ResetClassState() { current = nullptr; }

}  // namespace game
