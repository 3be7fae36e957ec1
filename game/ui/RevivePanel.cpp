/*
 * Takes one revive offer from showing to outcome. OnEnable resets the state and plays DoAnimi, or
 * DoOutAnimi when revivenum is used up, and Update runs the countdown. A revive goes out as an
 * event and hides the panel, a restart reloads the song, and giving up, by button or at zero,
 * reaches the display through EndRun. decided_ blocks further choices after a restart or a
 * give-up, and adRequest_ ties an ad's answer to the showing that asked for it. Tweens and
 * countdown use unscaled time, so a stopped game clock does not hold them.
 */
#include "game/ui/RevivePanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/flow/SoundManager.h"
#include "game/services/AdController.h"
#include "game/services/AudioManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

constexpr float kHiddenButtonX = 800;

engine::Tween Unscaled(engine::Tween tween) {
  tween.SetUpdate(true);
  return tween;
}

void PlayEffect(const char* name) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name, true, false);
}

// A granted revive is counted when the display applies it.
void CountRevive() {
  --RevivePanel::revivenum;
  RevivePanel::IsRevive = false;
}

}  // namespace

void RevivePanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  Bg = FindPart<engine::Image>(root, kBgPath);
  Freerevirebtn = FindPart(root, kRevivePath);
  AgainBtn = FindPart(root, kAgainPath);
  adButton = Freerevirebtn ? Freerevirebtn->GetComponent<engine::Button>() : nullptr;
  ring_ = FindPart<engine::Image>(root, kRingPath);
  seconds_ = FindPart<engine::Text>(root, kSecondsPath);
  // The click handlers hold the panel weakly, so a click that outlives it does nothing.
  engine::Weak<RevivePanel> self(this);
  OnClick(root, kRevivePath, [self] {
    if (RevivePanel* panel = self.Get()) panel->onReviveBtn();
  });
  OnClick(root, kAgainPath, [self] {
    if (RevivePanel* panel = self.Get()) panel->AgainGameBtn();
  });
  OnClick(root, kGiveUpPath, [self] {
    if (RevivePanel* panel = self.Get()) panel->ClossPevivePanel();
  });
}

void RevivePanel::OnEnable() {
  IsRevive = true;
  // Written with game:: because inside this class the member GameDataUI hides the type of that
  // name.
  game::GameDataUI::ReviveUsed = &CountRevive;
  if (engine::GameObject* display = engine::GameObject::Find("Canvas/GameDataUI"))
    GameDataUI = display->GetComponent<game::GameDataUI>();
  else
    GameDataUI = nullptr;
  PlayEffect("vantu_loss_sfx");

  decided_ = false;
  adInFlight_ = false;
  ++adRequest_;  // an answer still out belongs to an earlier offer
  // The button waits at x 800 until DoAnimi slides it to 0. Tweens left from an earlier showing
  // are killed first, or they would move it from there; backdrop and restart button are reset to
  // transparent in the same way.
  if (engine::GameObject* button = Freerevirebtn.Get()) {
    engine::Tween::KillTweensOf(button->transform());
    button->transform()->localPosition.x = kHiddenButtonX;
  }
  if (engine::Image* bg = Bg.Get()) {
    engine::Tween::KillTweensOf(bg);
    bg->color.a = 0;
  }
  if (engine::Image* again = AgainBtn ? AgainBtn->GetComponent<engine::Image>() : nullptr) {
    engine::Tween::KillTweensOf(again);
    again->color.a = 0;
  }
  if (engine::Button* button = adButton.Get()) button->interactable = true;

  countdownLeft_ = kCountdownSeconds;
  // With no revive left there is nothing to count down to: DoOutAnimi ends the run by itself.
  countdownRunning_ = revivenum > 0;
  // No whole second equals -1, so the next ShowCountdown is sure to write the text.
  shownSeconds_ = -1;
  ShowCountdown();
  if (revivenum <= 0) DoOutAnimi();
  else DoAnimi();
}

void RevivePanel::Update() {
  // The time left is kept while an ad is out, and the countdown goes on from there if the ad
  // fails.
  if (!countdownRunning_ || adInFlight_) return;
  // Clamped at 0, so a long frame gives the ring no negative fill.
  countdownLeft_ = std::max(0.0f, countdownLeft_ - engine::Time::unscaledDeltaTime());
  ShowCountdown();
  if (countdownLeft_ > 0) return;
  countdownRunning_ = false;
  ClossPevivePanel();
}

void RevivePanel::ShowCountdown() {
  if (engine::Image* ring = ring_.Get()) ring->fillAmount = countdownLeft_ / kCountdownSeconds;
  // Rounded up, so the text reaches 0 only when time is up: with 9.2 s left the ring is at 0.92
  // and the text says 10. The text is rewritten only when the whole second changes.
  const int whole = static_cast<int>(std::ceil(countdownLeft_));
  if (whole == shownSeconds_) return;
  shownSeconds_ = whole;
  if (engine::Text* text = seconds_.Get()) text->SetText(std::to_string(whole));
}

// The backdrop takes 0.3 s and the revive button 1.5 s; only then does the restart button fade in
// over 0.5 s, so it is fully visible after about 2 s. Without a revive button it fades in at once.
void RevivePanel::DoAnimi() {
  if (engine::Image* bg = Bg.Get()) Unscaled(engine::TweenColor(bg, engine::Color{0, 0, 0, 0.75f}, 0.3f));
  engine::Image* again = AgainBtn ? AgainBtn->GetComponent<engine::Image>() : nullptr;
  engine::Weak<engine::Image> weakAgain(again);
  auto fadeInAgain = [weakAgain] {
    if (engine::Image* image = weakAgain.Get()) Unscaled(engine::TweenColor(image, engine::Color{1, 1, 1, 1}, 0.5f));
  };
  if (engine::GameObject* button = Freerevirebtn.Get())
    Unscaled(engine::TweenLocalPositionX(button->transform(), 0, 1.5f)).OnComplete(fadeInAgain);
  else
    fadeInAgain();
}

// The run ends when the backdrop's tween completes; without a backdrop a routine waits the same
// 1.5 s, so the run ends either way.
void RevivePanel::DoOutAnimi() {
  engine::Weak<RevivePanel> self(this);
  auto end = [self] {
    if (RevivePanel* panel = self.Get()) panel->EndRun();
  };
  if (engine::Image* bg = Bg.Get()) Unscaled(engine::TweenColor(bg, engine::Color{0, 0, 0, 0.8f}, 1.5f)).OnComplete(end);
  else StartRoutine([](engine::Weak<RevivePanel> panel) -> engine::Routine {
      // The weak pointer comes in as a parameter, not a capture: a coroutine copies its parameters
      // into its own frame, while captures would die with the temporary lambda.
      co_await engine::WaitRealtime(1.5f);
      if (RevivePanel* p = panel.Get()) p->EndRun();
    }(self));
}

void RevivePanel::onReviveBtn() {
  if (decided_ || adInFlight_) return;
  RestButton(*this, adButton);
  if (revivenum <= 0) return;
  adInFlight_ = true;
  // If this request is number 3 and the panel is shown again, OnEnable moves adRequest_ to 4 and
  // the late answer 3 is dropped.
  const std::uint32_t request = ++adRequest_;
  engine::Weak<RevivePanel> self(this);
  AdController::Instance().ShowRewardAd(
      [self, request](bool success, AdType) {
        RevivePanel* panel = self.Get();
        if (!panel || request != panel->adRequest_) return;
        // Cleared on failure too, so the countdown goes on and the button can ask for another ad.
        panel->adInFlight_ = false;
        // The player may have restarted while the ad was out; a reward arriving then must not
        // revive the old run.
        if (!success || panel->decided_ || !panel->gameObject()->activeInHierarchy()) return;
        panel->countdownRunning_ = false;
        panel->ReviveGame();
        if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::REVIVE, false);
      },
      "ReviveVideo", "");
}

void RevivePanel::ReviveGame() { EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::ReviveSuccess, this); }

void RevivePanel::AgainGameBtn() {
  if (decided_) return;
  decided_ = true;
  countdownRunning_ = false;
  PlayEffect("menuConfirm");
  ReiveInit();
  const std::shared_ptr<SongData> song = GameManager::Instance().curSong;
  LoadScene* scenes = LoadScene::Instance();
  if (!scenes || !song) {
    engine::Log::Warning("RevivePanel: no scene flow to start the song again");
    return;
  }
  // The callback keeps the song alive and does not touch the panel, which may not outlast the
  // scene change.
  scenes->LoadGameScene(song, [song] {
    DataManager::ABUnload();
    DataManager::ABLoadAssets(*song);
    if (PlayController::instance) PlayController::instance->InitGame(song);
  });
}

void RevivePanel::ReiveInit() {
  revivenum = 999;
  GameManager::IsPlay = false;
  // The players let go of their clips here, ahead of the ABUnload in the load callback of
  // AgainGameBtn.
  if (SoundManager* sound = SoundManager::instance) {
    if (sound->BgmAudio) sound->BgmAudio->SetClip(nullptr);
    if (sound->GameAudio) sound->GameAudio->SetClip(nullptr);
  }
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::AgainGame, this);
}

void RevivePanel::ClossPevivePanel() {
  if (decided_) return;
  decided_ = true;
  EndRun();
}

void RevivePanel::EndRun() {
  // Set here as well, because DoOutAnimi comes straight to EndRun without passing
  // ClossPevivePanel.
  decided_ = true;
  countdownRunning_ = false;
  if (game::GameDataUI* display = GameDataUI.Get()) display->OverGameBtn();
  else engine::Log::Warning("RevivePanel: no display to end the run");
}

void RevivePanel::ResetClassState() {
  revivenum = 999;
  IsRevive = false;
}

}  // namespace game
