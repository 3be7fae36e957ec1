#include "game/content/SongRules.h"
#include "game/runner/PlayRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transfers.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/PanelRequests.h"
#include "game/services/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/PlayController.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneIndex.h"
#include "game/flow/SoundManager.h"
#include "game/play/BigBox.h"
#include "game/play/GameDataUI.h"
#include "game/content/JsonSong.h"
#include "game/runner/Autoplay.h"
#include "game/runner/GameScenes.h"
#include "game/runner/RunTrace.h"
#include "game/runner/ScriptActions.h"
#include "game/runner/UiTap.h"
#include "game/ui/GameOverPanelUI.h"
#include "game/ui/LoadPanel.h"

namespace game {
namespace {

// A song that plays from the built-in resources needs no bundles.
bool NeedsBundles(const SongData& song) {
  return !SongRules::Of(song).Has(SongTrait::BuiltInMusic) && !DataManager::checkSongAssest(song);
}

}  // namespace

// The runner's run-long object: the record at OverGame, the bot's moves planned when the run starts
// (the event that carries the song into the game, posted once its chart is read).
class PlayRunner::Hooks : public engine::Component {
 public:
  explicit Hooks(PlayRunner* runner) : runner_(runner) {}

 protected:
  void Awake() override {
    engine::Object::DontDestroyOnLoad(gameObject());
    EventManager<GameSceneEvent, GameDataUI*>::AddListener(
        GameSceneEvent::OverGame, this, [this](engine::Component*, GameDataUI* const& record) {
          if (record) runner_->OnRecord(ResultsRecord::From(*record));
        });
    EventManager<MainSceneEvent, std::shared_ptr<SongData>>::AddListener(
        MainSceneEvent::ToGame, this, [this](engine::Component*, const std::shared_ptr<SongData>&) {
          runner_->PlanAutoplay();
        });
  }

 private:
  PlayRunner* runner_;
};

PlayRunner::PlayRunner(PlayOptions options) : options_(std::move(options)) {}

PlayRunner::~PlayRunner() {
  // The refresh's downloads still retrying (covers the server does not have, for one) end with the run.
  DownloadMgr::Instance().Shutdown();
  RunTrace::End();
  for (int id : systems_) engine::Engine::RemoveSystem(id);
}

int PlayRunner::Start() {
  const int status = StartUp();
  if (status != kPlayed) RunTrace::End();
  return status;
}

int PlayRunner::StartUp() {
  using engine::Log::Error;
  // Arguments first: nothing starts on a script or trace that cannot be used.
  if (!options_.inputFile.empty()) {
    std::string error;
    script_ = InputScript::Load(options_.inputFile, error);
    if (!script_) {
      Error("vantu play: input script " + error);
      return kWrongArguments;
    }
  }
  if (!outputs_.Open(options_)) return kOutputNotWritten;
  std::sort(options_.screenshots.begin(), options_.screenshots.end(),
            [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.songSeconds < b.songSeconds; });

  // Start-up as the game does it: the data directory, the settings and the preferences store, then
  // the start-up scene, whose controller reads the saved state, learns the content base and
  // refreshes the song list (frames run for them).
  if (!engine::DataPaths::Init(options_.dataDir)) return kWrongArguments;
  engine::Settings::Load(engine::DataPaths::SettingsFile());
  for (const std::string& assignment : options_.settings)
    if (!engine::Settings::Apply(assignment)) return kWrongArguments;
  if (!engine::Preferences::Open(engine::DataPaths::PreferencesFile())) return kUnreadableContent;

  // The clock, the screen and the output.
  switch (frames_.Open(options_, !options_.screenshots.empty() || !options_.panelScreenshots.empty() || drawEveryFrame_)) {
    case RunFrames::Opened::Ready:
      break;
    case RunFrames::Opened::NoWindow:
      return kWrongArguments;
    case RunFrames::Opened::NoSurface:
      return kUnreadableContent;
  }
  if (frames_.headless()) {
    if (drawEveryFrame_) engine::Renderer::SetTarget(frames_.surface());
    outputs_.ShootPanels(options_.panelScreenshots, frames_.surface());
  }

  if (!RegisterGameScenes(GameSceneOptions{.startAtMenu = false})) return kUnreadableContent;
  engine::SceneManager::LoadScene(kStartUpScene);
  engine::SceneManager::ProcessPendingLoad();
  // The sequence starts at once rather than at the controller's first frame, so an offline start
  // takes no frames at all and the run's fixed steps keep their phase to its frames.
  if (LoadScene* load = LoadScene::Instance()) load->StartUp();
  if (!StepStartUp([] {
        const LoadScene* load = LoadScene::Instance();
        return load && load->startedUp() && LoadScene::IsLoadSonglistOnline && load->contentBaseSettled();
      }))
    return kWrongArguments;
  if (const auto& error = LoadScene::songListError()) {
    Error("vantu play: the song list cannot be read: " + error->Message());
    return kUnreadableContent;
  }

  int id = 0;
  const std::string& text = options_.songId;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  const auto found = ec == std::errc() && end == text.data() + text.size() ? DataManager::SongDataList.find(id)
                                                                          : DataManager::SongDataList.end();
  if (found == DataManager::SongDataList.end()) {
    Error("vantu play: unknown song '" + text + "'");
    return kWrongArguments;
  }
  song_ = found->second;
  // The runner plays any song from a fresh data directory: the terms count as accepted (this does
  // not save them), but for the tutorial, whose start screen comes of terms not yet accepted.
  SaveData::Instance().isAcceptProctol = !IsTutorial(song_->SongID);
  if (IsTutorial(song_->SongID)) song_->Difficulty = "-easy";  // the tutorial has one chart
  else if (options_.difficulty) song_->Difficulty = *options_.difficulty;
  song_->SongJsonName = song_->SongName + song_->Difficulty;
  GameManager::Instance().curSong = song_;
  // The run's clock starts with its song's load, however long start-up took.
  engine::Time::Reset();
  frames_.RestartClock();
  // A song whose bundles are here has its chart read now, so that an unreadable one stops the run
  // before it starts; the run's own start registers the bundles again. A song with bundles to
  // download has it read after the download (RunHeadless).
  chartChecked_ = NeedsBundles(*song_) ? false : true;
  if (chartChecked_ && !ChartReadable()) return kUnreadableContent;

  // Trace from the first post on.
  outputs_.BeginTrace();
  if (options_.dev) GameDataUI::DevKeys = true;

  systems_[0] = engine::Engine::AddSystem(engine::FramePhase::Input, [this] {
    RunInput();
    BeforeRender();
  });
  systems_[1] = engine::Engine::AddSystem(engine::FramePhase::EndOfFrame, [this] { AfterRender(); });
  engine::GameObject::Create("PlayRunner")->AddComponent<Hooks>(this);

  // Into the song as the menu starts one: the loading panel loads the game scene (downloading the
  // song's missing bundles first) and runs the menu's start of the run.
  LoadScene* load = LoadScene::Instance();
  if (!load) return kUnreadableContent;
  std::shared_ptr<SongData> song = song_;
  load->LoadGameScene(song, [this, song] {
    DataManager::ABUnload();
    DataManager::ABLoadAssets(*song);
    if (!PlayController::instance || !PlayController::instance->InitGame(song)) failure_ = kUnreadableContent;
  });
  return kPlayed;
}

bool PlayRunner::ChartReadable() {
  DataManager::ABUnload();
  DataManager::ABLoadAssets(*song_);
  if (const auto error = JsonSong::Jsonsong(*song_)) {
    engine::Log::Error("vantu play: " + error->Message());
    return false;
  }
  return true;
}

bool PlayRunner::StepStartUp(const std::function<bool()>& done) {
  while (!done()) {
    if (engine::Engine::quitRequested()) {
      engine::Log::Error("vantu play: stopped before the run started");
      return false;
    }
    frames_.StepPaced();
  }
  return true;
}

bool PlayRunner::released() {
  // Latched: the notes are out, or the tutorial's start screen (its first pause) shows.
  if (!released_) released_ = GameConfig::LoginNote || (IsTutorial(song_->SongID) && paused());
  return released_;
}

void PlayRunner::PlanAutoplay() {
  if (!options_.autoplay) return;
  const auto chart = DataManager::SongMainDic.find(song_->SongJsonName);
  if (chart == DataManager::SongMainDic.end()) return;
  autoplay_ = Autoplay::ScriptFor(chart->second->SongDic, SaveData::Instance().caliBrateValue);
}

bool PlayRunner::finished() const {
  return over() && (!PanelRequests::IsActive(UIType::GAMEOVER) || GameOverPanelUI::resultSaved());
}

bool PlayRunner::paused() const { return PanelRequests::IsActive(UIType::PAUSE); }

void PlayRunner::Step() { frames_.Step(); }

int PlayRunner::RunHeadless() {
  double lastSong = -1, lastMove = 0;
  while (!finished() && failure_ == kPlayed) {
    Step();
    // The loading panel's first error report of the song's download (or no network) ends the run.
    if (const auto& error = LoadPanel::downloadError()) {
      engine::Log::Error("vantu play: song " + song_->SongID + " could not download its bundles: " + *error);
      return FinishOutputs(kBundlesMissing);
    }
    // A downloaded song's chart is read once its bundles are in place, before the run starts.
    if (!chartChecked_ && !NeedsBundles(*song_)) {
      chartChecked_ = true;
      if (!ChartReadable()) return FinishOutputs(kUnreadableContent);
    }
    const double song = SoundManager::SongTimeMs();
    const double now = engine::Time::unscaledTimeAsDouble();
    // A download in flight is progress too: the stall clock waits for it.
    if (song != lastSong || engine::Transfers::InFlight() > 0) {
      lastSong = song;
      lastMove = now;
    } else if (now - lastMove > kStallSeconds) {
      engine::Log::Error("vantu play: the run stands still at song time " + std::to_string(song / 1000) +
                         " s (waiting for input that never came?)");
      return FinishOutputs(kWrongArguments);
    }
  }
  return FinishOutputs(failure_);
}

int PlayRunner::RunWindow() {
  while (!engine::Engine::quitRequested() && failure_ == kPlayed) frames_.StepPaced();
  return FinishOutputs(failure_);
}

int PlayRunner::FinishOutputs(int status) {
  // A run that ended early (a defeat, a stall) may never reach a screenshot's time; any untaken
  // screenshot is an output not written.
  for (std::size_t i = nextShot_; i < options_.screenshots.size(); ++i) {
    const ScreenshotRequest& shot = options_.screenshots[i];
    engine::Log::Error("vantu play: no frame reached song time " + std::to_string(shot.songSeconds) +
                       " s, so the screenshot '" + shot.file + "' was not taken");
    outputs_.Fail();
  }
  nextShot_ = options_.screenshots.size();
  const bool written = outputs_.Finish();
  return status == kPlayed && !written ? kOutputNotWritten : status;
}

void PlayRunner::RunInput() {
  // The loading panel covers the play screen until the run's notes are released; scripts act, and
  // the recording records, from then on.
  if (!released()) return;
  const double songMs = SoundManager::SongTimeMs();
  // Taps and keys go one a frame, so a script can pause and resume at one song time (the paused
  // clock waits there); moves and recorded input due together go together.
  const ScriptClocks clocks{songMs, engine::Time::unscaledTimeAsDouble() * 1000, &PanelRequests::IsActive};
  outputs_.Record(clocks.songMs, clocks.frameMs);
  if (script_)
    while (const InputAction* action = script_->NextDue(clocks)) {
      PerformAction(*action, "vantu play");
      if (!action->SharesFrame()) break;
    }
  // The bot waits for a panel over the run to close before it touches the sights again.
  if (autoplay_ && !PanelRequests::IsActive(UIType::PAUSE) && !PanelRequests::IsActive(UIType::REVIVE))
    while (const InputAction* action = autoplay_->NextDue(songMs)) PerformAction(*action, "vantu play");
  if (options_.autoplay) {
    const OutsideInput outside;  // the bot's taps are a player's
    panelBot_.Step();
  }
}

bool PlayRunner::Tap(const std::string& path) { return TapUiObject(path); }

void PlayRunner::BeforeRender() {
  outputs_.BeforeRender();
  engine::OffscreenRenderer* offscreen = frames_.surface();
  if (!offscreen || drawEveryFrame_ || nextShot_ >= options_.screenshots.size()) return;
  if (SoundManager::SongTimeMs() < options_.screenshots[nextShot_].songSeconds * 1000) return;
  engine::Renderer::SetTarget(offscreen);
  shotArmed_ = true;
}

void PlayRunner::AfterRender() {
  outputs_.AfterRender();
  engine::OffscreenRenderer* offscreen = frames_.surface();
  if (!offscreen) return;
  while (nextShot_ < options_.screenshots.size() &&
         (shotArmed_ || drawEveryFrame_) &&
         SoundManager::SongTimeMs() >= options_.screenshots[nextShot_].songSeconds * 1000) {
    const ScreenshotRequest& shot = options_.screenshots[nextShot_++];
    if (offscreen->SavePng(shot.file)) {
      engine::Log::Info("vantu play: screenshot " + shot.file);
    } else {
      engine::Log::Error("vantu play: cannot write the screenshot '" + shot.file + "'");
      outputs_.Fail();
    }
  }
  if (shotArmed_ && !drawEveryFrame_) engine::Renderer::SetTarget(nullptr);
  shotArmed_ = false;
}

void PlayRunner::OnRecord(const ResultsRecord& record) {
  if (record_) return;
  record_ = record;
  std::cout << record.ToJson() << std::endl;
  if (!std::cout) {
    engine::Log::Error("vantu play: cannot write the results record to standard output");
    outputs_.Fail();
  }
}

}  // namespace game
