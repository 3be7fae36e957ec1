#include "game/runner/GameRunner.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transfers.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/flow/SceneIndex.h"
#include "game/flow/SoundManager.h"
#include "game/play/GameDataUI.h"
#include "game/runner/Autoplay.h"
#include "game/runner/GameScenes.h"
#include "game/runner/RunTrace.h"
#include "game/runner/ScriptActions.h"

namespace game {
namespace {

GameRunner* current = nullptr;  // the runner of the game, for its hooks' listeners

}  // namespace

// A run-long object of the runner: a start of a song (the event that carries the song into the
// game) has the bot plan its moves for that song's chart.
class GameRunner::Hooks : public engine::Component {
 protected:
  void Awake() override {
    engine::Object::DontDestroyOnLoad(gameObject());
    EventManager<MainSceneEvent, std::shared_ptr<SongData>>::AddListener(
        MainSceneEvent::ToGame, this, [](engine::Component*, const std::shared_ptr<SongData>&) {
          if (current) current->PlanAutoplay();
        });
  }
};

GameRunner::GameRunner(PlayOptions options) : options_(std::move(options)) {}

GameRunner::~GameRunner() {
  DownloadMgr::Instance().Shutdown();
  RunTrace::End();
  for (int id : systems_) engine::Engine::RemoveSystem(id);
  if (current == this) current = nullptr;
}

int GameRunner::Start() {
  using engine::Log::Error;
  // Arguments first: nothing starts on a script or trace that cannot be used.
  if (!options_.inputFile.empty()) {
    std::string error;
    script_ = InputScript::Load(options_.inputFile, error);
    if (!script_) {
      Error("vantu: input script " + error);
      return kWrongArguments;
    }
  }
  if (!outputs_.Open(options_)) return kOutputNotWritten;

  // The data directory, the settings and the preferences store; the start-up controller reads the
  // saved state from it.
  if (!engine::DataPaths::Init(options_.dataDir)) return kWrongArguments;
  engine::Settings::Load(engine::DataPaths::SettingsFile());
  for (const std::string& assignment : options_.settings)
    if (!engine::Settings::Apply(assignment)) return kWrongArguments;
  if (!engine::Preferences::Open(engine::DataPaths::PreferencesFile())) return kUnreadableContent;

  // The clock, the screen and the output.
  switch (frames_.Open(options_, !options_.panelScreenshots.empty())) {
    case RunFrames::Opened::Ready:
      break;
    case RunFrames::Opened::NoWindow:
      return kWrongArguments;
    case RunFrames::Opened::NoSurface:
      return kUnreadableContent;
  }
  if (frames_.headless()) outputs_.ShootPanels(options_.panelScreenshots, frames_.surface());

  outputs_.BeginTrace();
  if (options_.dev) GameDataUI::DevKeys = true;
  current = this;
  systems_[0] = engine::Engine::AddSystem(engine::FramePhase::Input, [this] { RunInput(); });
  systems_[1] = engine::Engine::AddSystem(engine::FramePhase::EndOfFrame, [this] { AfterRender(); });

  if (!RegisterGameScenes(GameSceneOptions{.startAtMenu = true})) return kUnreadableContent;
  engine::GameObject::Create("GameRunner")->AddComponent<Hooks>();
  engine::SceneManager::LoadScene(kStartUpScene);
  engine::SceneManager::ProcessPendingLoad();
  return kQuit;
}

void GameRunner::Step() { frames_.Step(); }

int GameRunner::Run() { return options_.headless ? RunHeadless() : RunWindow(); }

int GameRunner::RunHeadless() {
  double lastSong = -1, lastMove = 0;
  long long lastFired = -1;
  while (!engine::Engine::quitRequested()) {
    Step();
    const double song = SoundManager::SongTimeMs();
    const double now = engine::Time::unscaledTimeAsDouble();
    // Progress: the song clock moves, a script line fires or waits only for frame time, a download
    // is in flight (the stall clock waits for it).
    const InputAction* next = script_ ? script_->next() : nullptr;
    const bool lineDueByTime = next && next->afterPrevious && next->verb != InputAction::Verb::Wait;
    if (song != lastSong || actionsFired_ != lastFired || lineDueByTime || engine::Transfers::InFlight() > 0) {
      lastSong = song;
      lastFired = actionsFired_;
      lastMove = now;
    } else if (now - lastMove > kStallSeconds) {
      const std::string waiting = next && next->verb == InputAction::Verb::Wait ? "the panel " + next->text + " to show"
                                  : next ? "song time " + std::to_string(next->songMs / 1000) + " s"
                                         : "input that never came";
      engine::Log::Error("vantu: the game stands still (waiting for " + waiting + "?)");
      return FinishOutputs(kWrongArguments);
    }
  }
  return FinishOutputs(kQuit);
}

int GameRunner::RunWindow() {
  while (!engine::Engine::quitRequested()) frames_.StepPaced();
  return FinishOutputs(kQuit);
}

int GameRunner::FinishOutputs(int status) {
  const bool written = outputs_.Finish();
  return status == kQuit && !written ? kOutputNotWritten : status;
}

void GameRunner::RunInput() {
  const ScriptClocks clocks{SoundManager::SongTimeMs(), engine::Time::unscaledTimeAsDouble() * 1000,
                            &PanelRequests::IsActive};
  outputs_.Record(clocks.songMs, clocks.frameMs);
  // Taps and keys go one a frame; moves and recorded input due together go together.
  if (script_)
    while (const InputAction* action = script_->NextDue(clocks)) {
      ++actionsFired_;
      PerformAction(*action, "vantu");
      if (!action->SharesFrame()) break;
    }
  if (options_.autoplay) RunBot();

  outputs_.BeforeRender();
}

void GameRunner::RunBot() {
  // The bot waits for a panel over the run to close before it touches the sights again.
  const bool panelOverRun = PanelRequests::IsActive(UIType::PAUSE) || PanelRequests::IsActive(UIType::REVIVE) ||
                            PanelRequests::IsActive(UIType::LOAD);
  if (autoplay_ && !panelOverRun)
    while (const InputAction* action = autoplay_->NextDue(SoundManager::SongTimeMs())) PerformAction(*action, "vantu");
  const OutsideInput outside;  // the bot's taps are a player's
  panelBot_.Step();
}

void GameRunner::PlanAutoplay() {
  if (!options_.autoplay) return;
  const std::shared_ptr<SongData>& song = GameManager::Instance().curSong;
  const auto chart = song ? DataManager::SongMainDic.find(song->SongJsonName) : DataManager::SongMainDic.end();
  if (chart == DataManager::SongMainDic.end()) {
    autoplay_.reset();
    return;
  }
  autoplay_ = Autoplay::ScriptFor(chart->second->SongDic, SaveData::Instance().caliBrateValue);
}

void GameRunner::AfterRender() { outputs_.AfterRender(); }

}  // namespace game
