/*
 * Runs the loading bar at start-up, on the way into a song and back to the menu. LoadScene reaches
 * the panel through the hooks set by InstallSceneHooks. A song with built-in music or cached
 * bundles loads the game scene at once and goes through LoginBG, where the caller's action runs;
 * any other song passes a network check and two downloads, and LoadingScene starts its run. Both
 * routes end in DownLoadScene, which waits for the song list and releases the notes or shows the
 * pause panel. These steps share songData, which must be set before they start.
 */
#include "game/ui/LoadPanel.h"

#include <cstdio>
#include <utility>

#include "engine/assets/PrefabFields.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/content/DownloadMgr.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/content/SongRules.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/flow/SceneIndex.h"
#include "game/play/GameDataUI.h"
#include "game/play/NoteEntrance.h"
#include "game/services/AdController.h"
#include "game/services/AdmobManager.h"
#include "game/services/AppOpenAdController.h"
#include "game/services/AudioManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/stage/BGManager.h"
#include "game/ui/GameOverPanelUI.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

constexpr float kTipSeconds = 1.5f;
// The start-up sweep stops short of full; FinalFill covers the rest once the ad decision is made.
constexpr float kStartUpBarEnd = 0.95f;
constexpr float kFinalFillSeconds = 0.1f;
constexpr float kBuiltInFill = 0.4f;
constexpr float kBuiltInSeconds = 2;
constexpr float kToMenuSeconds = 2;
constexpr float kStageStepWait = 1;
constexpr float kSceneCheckSeconds = 0.25f;
constexpr float kMenuBannerDelay = 1.5f;
constexpr float kTutorialBannerDelay = 2.5f;
constexpr const char* kConnecting = "Connect to the server...";
constexpr const char* kBundleLabel = "AssestBundle";

bool TermsAccepted() { return SaveData::Instance().isAcceptProctol; }

UIManager* Panels() { return UIManager::Instance(); }

// Looks the panel up in the manager's dictionary without testing that it is active. The result is
// null when there is no manager, no LOAD entry, or an entry that is empty or of another type.
LoadPanel* ShownLoadPanel() {
  UIManager* manager = Panels();
  if (!manager) return nullptr;
  const auto found = manager->PanelDict().find(UIType::LOAD);
  return found != manager->PanelDict().end() ? dynamic_cast<LoadPanel*>(found->second.Get()) : nullptr;
}

// The game scene, loaded from the start-up, menu or game scene; from anywhere else the start-up scene.
int GameSceneIndex() {
  const int active = engine::SceneManager::activeScene()->buildIndex();
  return active == kStartUpScene || active == kMenuScene || active == kGameScene ? kGameScene : kStartUpScene;
}

std::string SongEvent(const SongData& song) { return "song_" + song.SongName; }

void SetStage(BGManager* stage, const std::shared_ptr<SongData>& song) {
  if (stage) stage->AddBg(song);
  else engine::Log::Warning("Loading panel: no stage director in the game scene; song " + song->SongID + " has no stage");
}

}  // namespace

engine::Component* LoadPanel::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* panel = object.AddComponent<LoadPanel>();
  if (!panel) return nullptr;
  ReadFields(*panel, fields);
  // The parts are read as paths only; Awake searches for them below the panel, so the paths have
  // to be filled in before it can find anything.
  fields.Read("bar", panel->barPath_);
  fields.Read("txt", panel->txtPath_);
  fields.Read("bg", panel->bgPath_);
  fields.Read("Logomusic", panel->logoPath_);
  fields.Read("backObj", panel->backPath_);
  fields.ReadSprite("gamebground", panel->gamebground);
  fields.ReadSprite("mainbground", panel->mainbground);
  fields.Read("initAmount", panel->initAmount);
  return panel;
}

void LoadPanel::Awake() {
  UIBase::Awake();
  auto find = [this](const std::string& path) -> engine::GameObject* {
    // An empty path means the prefab leaves the part out and passes silently, while a path that
    // leads nowhere is logged. Either way the member stays empty, which is why later code tests
    // each part before using it.
    if (path.empty()) return nullptr;
    if (engine::Transform* found = transform()->Find(path)) return found->gameObject();
    engine::Log::Warning("LoadPanel: no object at \"" + path + "\"");
    return nullptr;
  };
  if (engine::GameObject* o = find(barPath_)) bar = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(txtPath_)) txt = o->GetComponent<engine::Text>();
  if (engine::GameObject* o = find(bgPath_)) bg = o->GetComponent<engine::Image>();
  if (engine::GameObject* o = find(logoPath_)) Logomusic = o;
  if (engine::GameObject* o = find(backPath_)) {
    backObj = o;
    engine::Weak<LoadPanel> self(this);
    if (auto* button = o->GetComponent<engine::Button>())
      button->onClick.AddListener([self] {
        if (LoadPanel* panel = self.Get()) panel->onBackBtn();
      });
  }
  // A canvas taller than the background picture: the background grows to its height.
  engine::Image* background = bg.Get();
  engine::Transform* parent = transform()->parent();
  auto* canvas = parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (background && background->sprite && canvas) {
    const float canvasHeight = canvas->rect().height;
    const float spriteHeight = static_cast<float>(background->sprite->rect.h);
    if (spriteHeight > 0 && canvasHeight > spriteHeight) {
      // A canvas 2400 high over a picture 1920 high gives 1.25. The same factor goes on both axes,
      // so the picture keeps its proportions and may run past the sides.
      const float scale = canvasHeight / spriteHeight;
      background->transform()->localScale = engine::Vec3{scale, scale, 1};
    }
  }
}

void LoadPanel::Start() {
  if (!TermsAccepted())
    if (UIManager* manager = Panels()) manager->ShowPanel(UIType::PROTOCOL, true);
}

void LoadPanel::OnDisable() {
  // The fill tweens belong to the bar image and the number tweens to the panel, so both targets
  // are cleared. Their callbacks hold a plain this pointer and must not run once the panel is
  // gone.
  if (engine::Image* image = bar.Get()) engine::Tween::KillTweensOf(image);
  engine::Tween::KillTweensOf(this);
}

void LoadPanel::RefreshUI() {
  if (engine::Image* image = bar.Get()) {
    // Killed before the reset, because a tween still running would overwrite the fill on its next
    // step.
    engine::Tween::KillTweensOf(image);
    image->fillAmount = initAmount;
  }
  engine::Tween::KillTweensOf(this);
  if (engine::Text* text = txt.Get()) text->SetText(kConnecting);
  SetBackButton(false);
  proValue = {0, 0};
}

std::string LoadPanel::ProgressText(float fraction) {
  char percent[32];
  // A fraction of 0.4725 becomes "Loading...47.25%".
  std::snprintf(percent, sizeof percent, "%.2f%%", static_cast<double>(fraction) * 100.0);
  return std::string("Loading...") + percent;
}

void LoadPanel::SetProgress(float fraction) {
  if (engine::Text* text = txt.Get()) text->SetText(ProgressText(fraction));
}

void LoadPanel::SetBackButton(bool shown) {
  if (engine::GameObject* back = backObj.Get()) back->SetActive(shown);
}

void LoadPanel::ShowNetworkTip() {
  if (UIManager* manager = Panels()) manager->ShowTip(kNetworkTip, kTipSeconds, false);
}

// --- Start-up ---

void LoadPanel::LoginMainPanel() { StartUpBar(AfterBar::Menu, nullptr); }

void LoadPanel::StartUpBar(AfterBar then, std::function<void()> action) {
  // Kept in members because FinalFill reads them only after the sweep, or an ad that cuts it
  // short, has ended.
  afterBar_ = then;
  afterBarAction_ = std::move(action);
  adCheckSeconds_ = 0;
  engine::Image* image = bar.Get();
  if (!image) {
    engine::Log::Error("LoadPanel: no bar; the start-up goes on without it");
    FinalFill();
    return;
  }
  startUpTween_ = engine::TweenFillAmount(image, kStartUpBarEnd, kStartUpBarSeconds)
                      .OnUpdate([this] {
                        LoadPanel* self = this;  // the kill below frees this callback
                        self->SetProgress(self->bar ? self->bar->fillAmount : 0);
                        self->adCheckSeconds_ += engine::Time::deltaTime();
                        // Frame times are added up so that the ad is asked for about once a
                        // second, not on every frame. A ready app-open ad ends the sweep early,
                        // and FinalFill then continues from wherever the bar stands.
                        if (self->adCheckSeconds_ < 1) return;
                        self->adCheckSeconds_ = 0;
                        if (!AdController::Instance().IsAppOpenCanShow()) return;
                        self->startUpTween_.Kill();
                        AppOpenAdController::Instance().ShowAd();
                        self->FinalFill();
                      })
                      .OnComplete([this] {
                        // The sweep ended without an ad, so this is the last chance for one: the
                        // app-open ad first, else a loaded interstitial. With neither, the
                        // start-up simply goes on; FinalFill is called in all three cases.
                        if (AdController::Instance().IsAppOpenCanShow()) {
                          AppOpenAdController::Instance().ShowAd();
                        } else if (AdmobManager* admob = AdmobManager::Instance(); admob && admob->IsLoadInterstitial()) {
                          admob->ShowInterstitial();
                        }
                        FinalFill();
                      });
}

// Fills what is left of the bar, then branches on afterBar_: the menu wait, or the tutorial's
// stage step. Without a bar the branch is taken at once, so a missing image cannot stop the
// start-up.
void LoadPanel::FinalFill() {
  auto finish = [this] {
    if (afterBar_ == AfterBar::Menu) {
      StartRoutine(WaitStartLoad());
      return;
    }
    if (AdmobManager* admob = AdmobManager::Instance()) admob->RequestBannerByDelayTime(kTutorialBannerDelay);
    // The exchange empties afterBarAction_ as it hands the action over, so the member cannot start
    // the same run a second time.
    StartRoutine(LoginBG(std::exchange(afterBarAction_, nullptr)));
  };
  engine::Image* image = bar.Get();
  if (!image) return finish();
  engine::TweenFillAmount(image, 1, kFinalFillSeconds)
      .OnUpdate([this] { SetProgress(bar ? bar->fillAmount : 0); })
      .OnComplete(finish);
}

engine::Routine LoadPanel::WaitStartLoad() {
  // The wait comes before the test, so even a list that is already read costs one second. After
  // kMenuWaits rounds the loop gives up and the call below reads the list itself, so the menu
  // opens in either case.
  for (int i = 0; i < kMenuWaits; ++i) {
    co_await engine::Wait(1);
    if (AdmobManager* admob = AdmobManager::Instance()) admob->RequestBannerByDelayTime(kMenuBannerDelay);
    if (LoadScene::IsLoadSonglistOnline) break;
  }
  LoadScene::ReadSongListOnce();  // nothing when the list was read already
  if (UIManager* manager = Panels()) {
    manager->ShowPanel(UIType::MAIN, true);
    manager->HidePanel(UIType::LOAD, true);
  }
}

// --- Into a song ---

void LoadPanel::LoginGamePanel(std::shared_ptr<engine::SceneLoad> /*operation*/, std::shared_ptr<SongData> song,
                               std::function<void()> action) {
  if (!song) {
    engine::Log::Error("LoadPanel: no song to load");
    return;
  }
  // The stored error describes a single attempt, so one left from an earlier song is dropped here.
  downloadError_.reset();
  const bool accepted = TermsAccepted();
  if (engine::Image* background = bg.Get()) {
    const auto& picture = accepted ? gamebground : mainbground;
    if (picture) background->sprite = picture;
  }
  if (engine::GameObject* logo = Logomusic.Get()) logo->SetActive(accepted);

  value = 0;
  // Started for every kind of song, so a load that outlasts kBackButtonSeconds offers a way back
  // to the menu.
  StartRoutine(BackButtonTimer());
  // Set before the branches below, because the routines they start dereference songData without a
  // test.
  songData = song;
  GameOverPanelUI::SongData = song;
  const bool inPlace = SongRules::Of(*song).Has(SongTrait::BuiltInMusic) || DataManager::checkSongAssest(*song);
  if (inPlace) DataManager::PrefetchSong(*song);  // decoded during the bar, off the main thread

  if (SongRules::Of(*song).Has(SongTrait::BuiltInMusic)) {
    StartGameSceneLoad();
    // Before the terms are accepted, a built-in song gets the long start-up bar in place of the
    // short one. The action travels through afterBarAction_ and reaches LoginBG from FinalFill.
    if (!accepted) {
      StartUpBar(AfterBar::Tutorial, std::move(action));
      return;
    }
    // Two tweens of equal length: this one drives value and the text from 0, the other drives the
    // bar from its present fill, and both end at 40%. It is the end of the bar's tween that leads
    // on to LoginBG.
    engine::Tween::Number(this, 0, kBuiltInFill, kBuiltInSeconds, [this](float v) {
      value = v;
      SetProgress(v);
    });
    engine::Image* image = bar.Get();
    if (!image) {
      StartRoutine(LoginBG(std::move(action)));
      return;
    }
    // The lambda is mutable so that the action can be moved out of its capture; from a const
    // capture it would be copied.
    engine::TweenFillAmount(image, kBuiltInFill, kBuiltInSeconds).OnComplete([this, action = std::move(action)]() mutable {
      StartRoutine(LoginBG(std::move(action)));
    });
    return;
  }
  // Cached bundles need no network and get no bar animation: the fill stays where it is until
  // DownLoadScene sets it to 1.
  if (DataManager::checkSongAssest(*song)) {
    SetBackButton(false);
    StartGameSceneLoad();
    StartRoutine(LoginBG(std::move(action)));
    return;
  }
  // The caller's action is not passed on here, since after a download LoadingScene starts the run
  // itself through InitGame.
  StartRoutine(CheckNetworkThenDownload());
}

void LoadPanel::StartGameSceneLoad() { engine::SceneManager::LoadSceneAsync(GameSceneIndex()); }

engine::Routine LoadPanel::BackButtonTimer() {
  co_await engine::Wait(kBackButtonSeconds);
  SetBackButton(true);
}

engine::Routine LoadPanel::CheckNetworkThenDownload() {
  bool network = false;
  // The callback writes to a local by reference. That local lives in the coroutine's frame, which
  // stays suspended here until the check is done.
  co_await NetworkTool::CheckNetwork([&network](bool up) { network = up; });
  if (!network) {
    if (!downloadError_)
      downloadError_ = DataManager::StageBundleName(*songData) + ", " + DataManager::MusicBundleName(*songData) +
                       ": no network";
    SetBackButton(true);
    ShowNetworkTip();
    co_return;
  }
  downLoadBundle();
}

void LoadPanel::downLoadBundle() {
  // A new attempt starts with an empty list and a zero count, because OnBundleComplete compares
  // the two to tell when everything has arrived.
  downloadUnits.clear();
  completed_ = 0;
  const SongData& song = *songData;
  const std::pair<std::string, std::string> bundles[] = {
      {DataManager::StageBundleName(song), DataManager::StageBundleUrl(song)},
      {DataManager::MusicBundleName(song), DataManager::MusicBundleUrl(song)},
  };
  // The units are shared with the download manager and may outlive the panel, so their handlers
  // hold it weakly and do nothing once it is gone.
  engine::Weak<LoadPanel> self(this);
  for (std::size_t index = 0; index < std::size(bundles); ++index) {
    auto unit = std::make_shared<DownloadUnit>();
    unit->name = bundles[index].first;
    unit->downUrl = bundles[index].second;
    unit->savePath = DataManager::abBundlePath + "/" + unit->name;
    DownloadMgr::Instance().DownloadAsync(unit);
    downloadUnits.push_back(unit);
    // The index is captured by value and picks this bundle's slot in proValue: 0 for the stage, 1
    // for the music.
    unit->progressFun += [self, index](DownloadUnit&, std::int32_t current, std::int32_t full) {
      if (LoadPanel* panel = self.Get()) panel->OnBundleProgress(index, current, full);
    };
    unit->completeFun += [self](DownloadUnit&) {
      if (LoadPanel* panel = self.Get()) panel->OnBundleComplete();
    };
    unit->errorFun += [self](DownloadUnit& failed, const std::string& message) {
      if (LoadPanel* panel = self.Get()) panel->OnBundleError(failed, message);
    };
  }
}

void LoadPanel::OnBundleProgress(std::size_t index, std::int32_t current, std::int32_t full) {
  // A total of zero or less means the size is unknown; skipping it also avoids a division by zero.
  if (full <= 0 || index >= proValue.size()) return;
  // Each bundle fills at most its own share of the bar: 30 of 120 bytes gives a quarter of
  // kBundleShare. The strict test below leaves out the full value, so a finished bundle keeps its
  // last partial amount.
  const float x = static_cast<float>(current) / static_cast<float>(full) * kBundleShare;
  if (x < kBundleShare) proValue[index] = x;
  const float fraction = proValue[0] + proValue[1];
  SetProgress(fraction);
  if (engine::Image* image = bar.Get()) image->fillAmount = fraction;
}

void LoadPanel::OnBundleComplete() {
  if (songData) OurGameAnalysis::Event(SongEvent(*songData), kBundleLabel, "downloadSuccess");
  // With two units the first completion counts 1 and returns; the second counts 2 and goes on, so
  // the prefetch and the scene load start only when both bundles have arrived.
  if (++completed_ != static_cast<int>(downloadUnits.size())) return;
  SetBackButton(false);
  if (songData) DataManager::PrefetchSong(*songData);
  StartRoutine(LoadingScene(GameSceneIndex()));
}

void LoadPanel::OnBundleError(const DownloadUnit& unit, const std::string& message) {
  // The first error of an attempt is kept, and later ones do not replace it. Nothing is retried
  // here: the panel stays up with its back button, which is the way out.
  if (!downloadError_) downloadError_ = unit.name + ": " + message;
  SetBackButton(true);
  ShowNetworkTip();
  if (songData) OurGameAnalysis::Event(SongEvent(*songData), kBundleLabel, "downloadFailed");
}

// The scene step after a download: the scene activates once it is ready, the bundles are
// registered, and a second later the run starts on the new stage.
engine::Routine LoadPanel::LoadingScene(int index) {
  const std::shared_ptr<engine::SceneLoad> operation = engine::SceneManager::LoadSceneAsync(index);
  if (!operation) co_return;
  // The scene is held back while it loads and checked four times a second. The loop waits for 0.9,
  // not 1, because activation is still withheld at that point.
  operation->allowSceneActivation = false;
  while (operation->progress() < 0.9f) co_await engine::Wait(kSceneCheckSeconds);
  operation->allowSceneActivation = true;
  // The unload goes before this song's bundles are loaded, so that it cannot touch what the next
  // call registers.
  DataManager::ABUnload();
  DataManager::ABLoadAssets(*songData);
  co_await engine::Wait(kStageStepWait);
  co_await SongDecoded();
  // std::stoi throws on text that does not start with a number, so a SongID has to be numeric.
  GameDataUI::ChangeHead(std::stoi(songData->SongID));
  // A run that does not start leaves the loading panel up with its back button, and the stage and
  // notes are never set going.
  if (!InitGame()) {
    SetBackButton(true);
    co_return;
  }
  // On this route the stage director is found by its object's name in the newly activated scene,
  // whereas LoginBG takes it from GameManager.
  engine::GameObject* background = engine::GameObject::Find("Background");
  SetStage(background ? background->GetComponent<BGManager>() : nullptr, songData);
  co_await DownLoadScene();
}

// The stage step of built-in and cached songs: the caller's action starts the run.
engine::Routine LoadPanel::LoginBG(std::function<void()> action) {
  co_await engine::Wait(kStageStepWait);
  co_await SongDecoded();
  // Called only after the scene has had its second and the song is decoded, since the action
  // starts the run. An empty action is skipped and the stage is still set.
  if (action) action();
  SetStage(dynamic_cast<BGManager*>(GameManager::Instance().BGManager.Get()), songData);
  GameDataUI::ChangeHead(std::stoi(songData->SongID));
  co_await DownLoadScene();
}

// In a window the run starts on a frame where what was decoded ahead for the song is ready, so its
// start decodes nothing on the main thread; no frame is lost when it is ready already. Headless the
// frames run on the virtual clock, so the start takes the rest of the decode in its own frame and a
// run keeps the same frames whatever the machine's speed.
engine::Routine LoadPanel::SongDecoded() {
  // The local copy keeps this song alive for the wait and ties the test to it, even if songData is
  // given another song meanwhile.
  const std::shared_ptr<SongData> song = songData;
  if (engine::Engine::headless() || DataManager::SongReady(*song)) co_return;
  co_await engine::Until([song] { return DataManager::SongReady(*song); });
}

bool LoadPanel::InitGame() {
  PlayController* controller = PlayController::instance;
  if (!controller) {
    engine::Log::Error("LoadPanel: no run controller in the game scene; song " + songData->SongID + " does not start");
    return false;
  }
  return controller->InitGame(songData);
}

// The final wait: the bar stays full until the song list has been read, then the notes go.
engine::Routine LoadPanel::DownLoadScene() {
  for (;;) {
    // Waiting comes first, so at least one frame shows the full bar even when the list is ready.
    // The loop ends only once IsLoadSonglistOnline is set.
    co_await engine::EndOfFrame();
    if (engine::Image* image = bar.Get()) image->fillAmount = 1;
    SetProgress(1);
    if (LoadScene::IsLoadSonglistOnline) break;
  }
  // Worked out here because NoteList has to hold the run's notes by now: 100 notes give 100 * 300
  // * 0.3 = 9000.
  NoteEntrance::ScoreSumPerfect = static_cast<float>(NoteEntrance::NoteList.size()) * 300 * 0.3f;
  UIManager* manager = Panels();
  // With the terms accepted, LoginNote lets the notes go and the panels close. Otherwise no
  // LoginNote is posted and the pause panel is left in front.
  if (TermsAccepted()) {
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::LoginNote, this);
    if (manager) manager->HideAllPanel(true);
  } else if (manager) {
    manager->HideAllPanel(true);
    // Shown after HideAllPanel, which would otherwise hide it again.
    manager->ShowPanel(UIType::PAUSE, true);
  }
}

// --- Back to the menu ---

void LoadPanel::LoginGameToMainPanel(std::shared_ptr<engine::SceneLoad> operation) {
  // This tween drives value and the text, while the one at the end drives the bar over the same
  // two seconds and then calls finish.
  engine::Tween::Number(this, 0, 1, kToMenuSeconds, [this](float v) {
    value = v;
    SetProgress(v);
  });
  // Holds the scene load by shared pointer, so it lasts until the bar is full, and does not refer
  // to the panel. The scene is released before the menu panel is shown.
  auto finish = [operation] {
    if (operation) operation->allowSceneActivation = true;
    if (UIManager* manager = Panels()) {
      manager->HideAllPanel(true);
      manager->ShowPanel(UIType::MAIN, true);
    }
  };
  engine::Image* image = bar.Get();
  if (!image) return finish();
  engine::TweenFillAmount(image, 1, kToMenuSeconds).OnComplete(std::move(finish));
}

void LoadPanel::onBackBtn() {
  if (songData) OurGameAnalysis::Event(SongEvent(*songData), "Quit");
  UIManager* manager = Panels();
  if (manager && manager->IsActive(UIType::GAMEOVER)) manager->HidePanel(UIType::GAMEOVER, true);
  if (manager) manager->ShowPanel(UIType::MAIN, true);
  // A download left running could still reach OnBundleComplete and load the game scene after the
  // player has gone back to the menu.
  DownloadMgr::Instance().ClearAllDownloads();
  if (manager) manager->HidePanel(UIType::LOAD, true);
  if (AudioManager* audio = AudioManager::Instance) audio->PlayBGM();
}

// --- The scene flow's hooks ---

void LoadPanel::InstallSceneHooks() {
  // The panel is looked up on each call, not captured, so the hook can be installed before a panel
  // exists and follows whichever one the manager holds.
  LoadScene::loadingPanel.LoginGamePanel = [](std::shared_ptr<SongData> song, std::function<void()> action) {
    LoadPanel* panel = ShownLoadPanel();
    if (!panel) {
      engine::Log::Error("The loading panel is not loaded; the song is not started");
      return;
    }
    panel->LoginGamePanel(nullptr, std::move(song), std::move(action));
  };
  LoadScene::loadingPanel.LoginGameToMainPanel = [](std::shared_ptr<engine::SceneLoad> operation) {
    LoadPanel* panel = ShownLoadPanel();
    if (!panel) {
      engine::Log::Error("The loading panel is not loaded; the menu scene activates at once");
      // With no bar to wait for, the scene is released directly; otherwise a load that was held
      // back would never activate.
      if (operation) operation->allowSceneActivation = true;
      return;
    }
    panel->LoginGameToMainPanel(std::move(operation));
  };
}

void LoadPanel::ResetClassState() {
  downloadError_.reset();
  InstallSceneHooks();  // a fresh game's scene flow reaches this panel, whatever a test put there
}

}  // namespace game
