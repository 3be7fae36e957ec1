/*
 * Holds the game at the terms until the player chooses. Accepting records the consent, sets the ad
 * services going and hands a built-in song record to the scene loader; the run itself begins
 * later, in the loader's callback, through the static InitGame. Declining requests a quit, and the
 * policy button leaves the panel as it is.
 */
#include "game/ui/ProtocolPanel.h"

#include <string>

#include "engine/core/DelayCall.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/services/AdmobManager.h"
#include "game/services/BannerViewController.h"
#include "game/services/UrlOpener.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {

void ProtocolPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  Closs = FindPart(root, "bg/Closs");
  OnClick(root, "bg/AcceptBtn", [this] { AcceptTouch(); });
  OnClick(root, "bg/Closs", [this] { onClose(); });
  OnClick(root, "bg/PolicyBtn", [this] { PolicyTouch(); });
}

void ProtocolPanel::OnEnable() {
  // Hidden anew on each enable, so a repeated showing waits the full delay too.
  SetShown(Closs.Get(), false);
  StartRoutine(engine::DelayCall([this] { SetShown(Closs.Get(), true); }, kDeclineDelaySeconds));
}

void ProtocolPanel::AcceptTouch() {
  // Set before the ad services are called, so the consent is already on record when they start
  // loading.
  SaveData::Instance().isAcceptProctolForAd = true;
  BannerViewController::Instance().LoadAdOrigin();
  BannerViewController::Instance().SetIsBannerOrigin();
  if (AdmobManager* admob = AdmobManager::Instance()) admob->ToAdmobPreloadAds();
  UIManager* manager = UIManager::Instance();
  if (manager) manager->HidePanel(UIType::LOAD, true);
  xinshoujiaocheng();
  if (manager) manager->HidePanel(UIType::PROTOCOL, true);
}

void ProtocolPanel::onClose() { engine::Engine::RequestQuit(); }

void ProtocolPanel::PolicyTouch() {
  const auto opened = UrlOpener::Open(engine::Settings::GetString("privacy_url"));
  if (!opened) engine::Log::Warning("Privacy page: " + opened.error().Message());
}

// Built in code on each call, so the tutorial needs no song list and a change to one record does
// not reach another.
std::shared_ptr<SongData> ProtocolPanel::TutorialSong() {
  auto song = std::make_shared<SongData>();
  song->SongID = "1001";
  song->SongJsonName = "tutorial-easy";
  song->SongName = "tutorial";
  song->SongScene = "scene1";
  song->Player1 = "hero";
  song->Player2 = "mate";
  song->Difficulty = "-easy";
  return song;
}

void ProtocolPanel::xinshoujiaocheng() {
  std::shared_ptr<SongData> song = TutorialSong();
  // PausePanel tells the tutorial from other songs by curSong, so it is set before the scene
  // loads.
  GameManager::Instance().curSong = song;
  LoadScene* load = LoadScene::Instance();
  if (!load) {
    engine::Log::Error("No start-up controller: the tutorial is not started");
    return;
  }
  // The callback owns the song and does not capture the panel, which may be gone by then. The old
  // assets are dropped before the new ones load, and InitGame comes last.
  load->LoadGameScene(song, [song] {
    DataManager::ABUnload();
    DataManager::ABLoadAssets(*song);
    InitGame(song);
  });
}

void ProtocolPanel::InitGame(const std::shared_ptr<SongData>& songData) {
  PlayController* play = PlayController::instance;
  if (!play) {
    engine::Log::Error("No run controller in the game scene: song " + songData->SongID + " is not started");
    return;
  }
  play->InitGame(songData);
}

}  // namespace game
