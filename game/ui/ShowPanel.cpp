/*
 * Listens for the end of a run and puts up the panels that follow it. OverGame leads to
 * ShowGameOverUI, which swaps the open panels for the results and may add an ad and the rating
 * prompt. Revive leads to ShowReviveUI, which either plays a clip in a player built on demand or
 * goes through an interstitial, and both ways end in ShowRevivePanel. GameManager's LoginVideo
 * stays true while the clip has the screen.
 */
#include "game/ui/ShowPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/SongRules.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/play/GameDataUI.h"
#include "game/services/AdController.h"
#include "game/ui/GameOverPanelUI.h"
#include "game/ui/LoadPanel.h"
#include "game/ui/RatePanel.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

// The player whose songs open the revive offer with the first clip.
constexpr std::string_view kDrummerPlayer = "herodrummer";
constexpr float kInterstitialDelaySeconds = 0.3f;

UIManager* Panels() { return UIManager::Instance(); }

void ShowRevivePanel() {
  if (UIManager* panels = Panels()) panels->ShowPanel(UIType::REVIVE, false);
}

}  // namespace

// The order of the tests decides when a song fits several rows: one with SeriesDefeatClip gets
// clip 1 for 3 seconds even if its Player1 is the drummer.
std::optional<ShowPanel::DefeatVideo> ShowPanel::DefeatVideoOf(const SongData& song) {
  const SongTraits traits = SongRules::Of(song);
  if (traits.Has(SongTrait::SeriesDefeatClip)) return DefeatVideo{1, 3};
  if (song.Player1 == kDrummerPlayer) return DefeatVideo{0, 2};
  if (traits.Has(SongTrait::StageDefeatClip)) return DefeatVideo{2, 2};
  return std::nullopt;
}

void ShowPanel::Awake() {
  engine::Object::DontDestroyOnLoad(gameObject());
  EventManager<GameSceneEvent, GameDataUI*>::AddListener(
      GameSceneEvent::OverGame, this, [this](engine::Component*, GameDataUI* const& record) {
        // A null record still refreshes the data but opens no results.
        EventManager<DataEvent>::PostNotification(DataEvent::DataRefresh, this);
        if (record) ShowGameOverUI(*record);
      });
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::Revive, this, [this](engine::Component*) { ShowReviveUI(); });
  for (std::size_t i = 0; i < kClipPaths.size(); ++i) {
    auto clip = engine::VideoClip::Load(kClipPaths[i]);
    // A clip that fails to load leaves its slot null; ShowReviveUI then plays nothing but waits
    // just as long.
    if (clip) videoClips[i] = std::move(clip).value();
    else engine::Log::Warning("ShowPanel: no defeat clip: " + clip.error().Message());
  }
}

void ShowPanel::Start() {
  if (!openLoadOnStart) return;
  if (UIManager* panels = Panels())
    panels->ShowPanel(UIType::LOAD, false, [](UIBase* panel) {
      // Without the accepted flag the loading panel is left as it opened, with no login started
      // from here.
      if (!SaveData::Instance().isAcceptProctol) return;
      if (auto* load = dynamic_cast<LoadPanel*>(panel)) load->LoginMainPanel();
    });
}

void ShowPanel::ShowGameOverUI(const GameDataUI& overdata) {
  UIManager* panels = Panels();
  if (!panels) return engine::Log::Warning("ShowPanel: no panel manager for the results");
  SaveData& save = SaveData::Instance();
  panels->HideAllPanel(false);
  // The callback keeps a reference to overdata, so the record has to live until the panel has
  // opened.
  panels->ShowPanel(UIType::GAMEOVER, false, [this, &save, &overdata](UIBase* panel) {
    StartRoutine(DelayToInvoke::DelayToInvokeDo(
        [] {
          // Both flags are read when the delay ends, not when it starts, so the isAcceptProctol
          // set at the end of ShowGameOverUI counts here.
          if (SaveData::Instance().isAcceptProctol && GameDataUI::NormalEnd)
            AdController::Instance().ShowInterstitialAd([](bool, AdType) {});
        },
        kInterstitialDelaySeconds));
    auto* results = dynamic_cast<GameOverPanelUI*>(panel);
    if (!results) return;
    if (engine::GameObject* stars = results->StartObj.Get()) stars->SetActive(true);
    results->ShowText(overdata);
    if (GameOverPanelUI::OffersRating(save, DateTime::Now()))
      if (UIManager* manager = Panels())
        manager->ShowPanel(UIType::RATE, true, [](UIBase* rate) {
          if (auto* prompt = dynamic_cast<RatePanel*>(rate)) prompt->SetIsExit(false);
        });
  });
  save.isAcceptProctolForAd = true;
  if (!save.isAcceptProctol) {
    save.isAcceptProctol = true;
    DataManager::SaveGameDataToJson();
  }
}

void ShowPanel::ShowReviveUI() {
  GameManager& game = GameManager::Instance();
  GameManager::IsPlay = false;
  game.LoginVideo = true;
  const std::optional<DefeatVideo> row = game.curSong ? DefeatVideoOf(*game.curSong) : std::nullopt;
  if (!row) {
    // No current song, or no clip for it: the flag is taken back at once, since nothing will play.
    game.LoginVideo = false;
    ReviveSusADs();
    return;
  }
  engine::GameObject* object = VideoObject();
  auto* player = object ? object->GetComponent<engine::VideoPlayer>() : nullptr;
  if (object) {
    object->SetActive(true);
    object->transform()->SetAsLastSibling();
  }
  if (player) {
    player->Stop();
    player->SetClip(nullptr);
    const auto& clip = videoClips[static_cast<std::size_t>(row->clip)];
    if (clip) {
      player->SetClip(clip);
      player->clipName = std::string(kClipPaths[static_cast<std::size_t>(row->clip)]);
      if (player->Play())
        if (engine::GameObject* picture = object->transform()->childCount() > 0
                                              ? object->transform()->GetChild(0)->gameObject()
                                              : nullptr)
          if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = player->frame();
    }
  }
  // Held weakly, because the object may be destroyed during the wait; the flag is then still
  // cleared and the revive panel still asked for.
  const engine::Weak<engine::GameObject> shown(object);
  // The wait comes from the table, not from the clip's end, so a longer clip is cut off.
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [shown] {
        if (engine::GameObject* done = shown.Get()) {
          if (auto* video = done->GetComponent<engine::VideoPlayer>()) {
            video->Stop();
            video->SetClip(nullptr);
          }
          done->SetActive(false);
        }
        GameManager::Instance().LoginVideo = false;
        ShowRevivePanel();
      },
      row->waitSeconds));
}

void ShowPanel::ReviveSusADs() {
  AdController::Instance().ShowInterstitialAd([](bool, AdType) { ShowRevivePanel(); });
}

// The clip's picture stands over everything on the UI canvas, fitted to the screen at its own
// aspect on a black ground.
engine::GameObject* ShowPanel::VideoObject() {
  // The reference empties when the object is destroyed, and the next defeat with a clip builds a
  // new one.
  if (engine::GameObject* existing = VideoPlayer.Get()) return existing;
  UIManager* panels = Panels();
  if (!panels) return nullptr;
  engine::GameObject* object = engine::GameObject::Create("DefeatVideo", panels->transform());
  auto* area = object->AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with no extra size make the area fill the canvas.
  area->SetAnchors({0, 0}, {1, 1});
  area->SetSizeDelta({0, 0});
  area->SetAnchoredPosition({0, 0});
  auto* ground = object->AddComponent<engine::Image>();
  ground->color = {0, 0, 0, 1};
  object->AddComponent<engine::VideoPlayer>();
  // ShowReviveUI reaches the picture as child 0, so it has to stay the first child.
  engine::GameObject* picture = engine::GameObject::Create("picture", object->transform());
  auto* fit = picture->AddComponent<engine::RectTransform>();
  fit->SetAnchors({0, 0}, {1, 1});
  fit->SetSizeDelta({0, 0});
  fit->SetAnchoredPosition({0, 0});
  auto* image = picture->AddComponent<engine::Image>();
  image->preserveAspect = true;
  image->raycastTarget = false;
  // Hidden until ShowReviveUI turns it on.
  object->SetActive(false);
  VideoPlayer = object;
  return object;
}

}  // namespace game
