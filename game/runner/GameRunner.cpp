#include "game/runner/GameRunner.h"

#include <SDL.h>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transfers.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRenderer.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/GameManager.h"
#include "game/flow/SceneIndex.h"
#include "game/flow/SoundManager.h"
#include "game/play/GameDataUI.h"
#include "game/play/SightDrag.h"
#include "game/runner/Autoplay.h"
#include "game/runner/GameScenes.h"
#include "game/runner/PanelScreenshots.h"
#include "game/runner/RunTrace.h"
#include "game/runner/UiTap.h"

namespace game {
namespace {

GameRunner* current = nullptr;  // the runner of the game, for its hooks' listeners

engine::HeadlessDriver::Options DriverOptions(const PlayOptions& options) {
  engine::HeadlessDriver::Options driver;
  driver.frameStep = 1.0 / options.fps;
  return driver;
}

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
  if (engine::Renderer::target() == offscreen_.get() || engine::Renderer::target() == window_.get())
    engine::Renderer::SetTarget(nullptr);
  if (traceFile_) std::fclose(traceFile_);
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
  if (!options_.traceFile.empty()) {
    traceFile_ = std::fopen(options_.traceFile.c_str(), "wb");
    if (!traceFile_) {
      Error("vantu: cannot write the trace file '" + options_.traceFile + "'");
      return kOutputNotWritten;
    }
  }

  // The data directory, the settings and the preferences store; the start-up controller reads the
  // saved state from it.
  if (!engine::DataPaths::Init(options_.dataDir)) return kWrongArguments;
  engine::Settings::Load(engine::DataPaths::SettingsFile());
  for (const std::string& assignment : options_.settings)
    if (!engine::Settings::Apply(assignment)) return kWrongArguments;
  if (!engine::Preferences::Open(engine::DataPaths::PreferencesFile())) return kUnreadableContent;

  // The clock, the screen and the output.
  if (options_.headless) {
    driver_ = std::make_unique<engine::HeadlessDriver>(DriverOptions(options_));
    const int w = options_.width ? options_.width : engine::Screen::kDefaultWidth;
    const int h = options_.height ? options_.height : engine::Screen::kDefaultHeight;
    const engine::PixelBox screen = engine::Letterbox(w, h);
    engine::Screen::SetSize(screen.w, screen.h);
    if (!options_.panelScreenshots.empty()) {
      offscreen_ = engine::OffscreenRenderer::CreateLetterboxed(w, h);
      if (!offscreen_) return kUnreadableContent;
    }
    shots_ = std::make_unique<PanelScreenshots>(options_.panelScreenshots, offscreen_.get());
  } else {
    window_ = engine::WindowRenderer::Create("Vantu", options_.width ? options_.width : 540,
                                             options_.height ? options_.height : 960);
    if (!window_) return kWrongArguments;
    engine::Renderer::SetTarget(window_.get());
    engine::AudioSystem::OpenSdlDevice();
  }

  if (traceFile_ || traceLines_) RunTrace::Begin(&SoundManager::SongTimeMs, traceFile_, traceLines_);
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

void GameRunner::Step() {
  if (driver_) driver_->Step();
  else engine::Engine::Step();
}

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
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const double frameSeconds = 1.0 / options_.fps;
  while (!engine::Engine::quitRequested()) {
    const Uint64 begin = SDL_GetPerformanceCounter();
    engine::Engine::Step();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / static_cast<double>(frequency);
    if (spent < frameSeconds) SDL_Delay(static_cast<Uint32>((frameSeconds - spent) * 1000));
  }
  return FinishOutputs(kQuit);
}

int GameRunner::FinishOutputs(int status) {
  RunTrace::End();
  if (traceFile_) {
    const bool written = std::fflush(traceFile_) == 0 && !std::ferror(traceFile_);
    if (std::fclose(traceFile_) != 0 || !written) {
      engine::Log::Error("vantu: cannot write the trace file '" + options_.traceFile + "'");
      outputFailed_ = true;
    }
    traceFile_ = nullptr;
  }
  if (shots_ && !shots_->CheckAllTaken("vantu")) outputFailed_ = true;
  return status == kQuit && outputFailed_ ? kOutputNotWritten : status;
}

void GameRunner::RunInput() {
  const ScriptClocks clocks{SoundManager::SongTimeMs(), engine::Time::unscaledTimeAsDouble() * 1000,
                            &PanelRequests::IsActive};
  // Taps and keys go one a frame; moves due together go together.
  if (script_)
    while (const InputAction* action = script_->NextDue(clocks)) {
      ++actionsFired_;
      Execute(*action);
      if (action->verb != InputAction::Verb::Move) break;
    }
  if (options_.autoplay) RunBot();

  if (shots_) shots_->BeforeRender();
}

void GameRunner::RunBot() {
  // The bot waits for a panel over the run to close before it touches the sights again.
  const bool panelOverRun = PanelRequests::IsActive(UIType::PAUSE) || PanelRequests::IsActive(UIType::REVIVE) ||
                            PanelRequests::IsActive(UIType::LOAD);
  if (autoplay_ && !panelOverRun)
    while (const InputAction* action = autoplay_->NextDue(SoundManager::SongTimeMs())) Execute(*action);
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

void GameRunner::Execute(const InputAction& action) {
  switch (action.verb) {
    case InputAction::Verb::Move:
      InjectSightDrag(action.side == InputAction::Side::Left ? SightSide::Left : SightSide::Right, action.x);
      break;
    case InputAction::Verb::Tap:
      if (!TapUiObject(action.text)) engine::Log::Warning("vantu: nothing to tap at '" + action.text + "'");
      break;
    case InputAction::Verb::Key:
      if (!engine::Input::InjectKeyPress(action.text)) engine::Log::Warning("vantu: unknown key '" + action.text + "'");
      break;
    case InputAction::Verb::Wait:  // passed over by the script itself
      break;
  }
}

void GameRunner::AfterRender() {
  if (shots_ && !shots_->AfterRender()) outputFailed_ = true;
}

}  // namespace game
