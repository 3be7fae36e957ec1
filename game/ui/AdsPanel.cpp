/*
 * Plays a promotional clip full screen and reports the outcome through a callback. Create makes
 * one hidden overlay that outlives scene loads, RefreshPanel starts a showing, Update drives the
 * countdown and buttons from the clip's position, and CloseBtn ends the showing and answers. The
 * ad type shapes the whole course: VIDEO offers a skip button and a close button at the end, other
 * types a close button after kButtonSeconds. `pause` freezes Update while the skip question is
 * open.
 */
#include "game/ui/AdsPanel.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Settings.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "engine/video/VideoClip.h"
#include "game/services/OurGameAnalysis.h"
#include "game/services/PlatformTool.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {
constexpr float kBannerRise = 400;
constexpr float kBannerSeconds = 0.3f;
constexpr float kTipSeconds = 0.35f;
}  // namespace

AdsPanel* AdsPanel::Create() {
  if (_instance && _instance->IsAlive()) return _instance;
  const std::shared_ptr<engine::Prefab> prefab = engine::Prefab::Load(kPrefabPath);
  engine::GameObject* object = prefab ? prefab->Instantiate(nullptr) : nullptr;
  auto* panel = object ? object->GetComponent<AdsPanel>() : nullptr;
  if (!panel) {
    engine::Log::Error("AdsPanel: no overlay at \"" + std::string(kPrefabPath) + "\"");
    // The prefab may have been instantiated without an AdsPanel on it; that object would otherwise
    // stay behind in the scene.
    if (object) engine::Object::Destroy(object);
    return nullptr;
  }
  object->SetName("AdsPanel");
  engine::Object::DontDestroyOnLoad(object);
  object->SetActive(false);
  return panel;
}

AdsPanel* AdsPanel::Shown() {
  AdsPanel* panel = _instance && _instance->IsAlive() ? _instance : nullptr;
  return panel && panel->gameObject()->activeSelf() ? panel : nullptr;
}

void AdsPanel::Awake() {
  // An instance that fails to claim the single slot stays unwired: no parts are found and no
  // clicks are bound.
  if (!ClaimInstance()) return;
  engine::Transform* root = transform();
  video = FindPart<engine::VideoPlayer>(root, "video");
  videoImage = FindPart<engine::Image>(root, "video");
  closeBtn = FindPart(root, "closeBtn");
  skipBtn = FindPart(root, "skipBtn");
  banner = FindPart(root, "banner");
  endPic = FindPart(root, "endPic");
  tip = FindPart(root, "tip");
  imageTime = FindPart<engine::Image>(root, "imageTime");
  textTime = FindPart<engine::Text>(root, "imageTime/textTime");
  if (banner) bannerRect_ = banner->GetComponent<engine::RectTransform>();
  pkgName = engine::Settings::GetString("promoted_package");
  OnClick(root, "video", [this] { LinkApp(); });
  OnClick(root, "banner", [this] { LinkApp(); });
  OnClick(root, "endPic/installBtn", [this] { LinkApp(); });
  OnClick(root, "closeBtn", [this] { CloseBtn(); });
  OnClick(root, "skipBtn", [this] { SkipBtn(); });
  OnClick(root, "tip/Image/continueBtn", [this] { ContinueBtn(); });
  OnClick(root, "tip/Image/giveUpBtn", [this] { GiveUpBtn(); });
}

// Returns true only once the clip plays. On false the callback is never called, so the caller must
// deal with the failure itself.
bool AdsPanel::RefreshPanel(OurAdType type, std::function<void(bool)> callback) {
  engine::VideoPlayer* player = video.Get();
  if (!player) return false;
  // The clip is loaded on the first showing and kept by the player for later ones.
  if (!player->clip()) {
    auto clip = engine::VideoClip::Load(kClipPath);
    if (!clip) {
      engine::Log::Warning("AdsPanel: " + clip.error().message);
      return false;
    }
    player->SetClip(std::move(clip.value()));
    player->clipName = std::string(kClipPath);
  }
  gameObject()->SetActive(true);
  adType = type;
  ShowVideoRewardFun = std::move(callback);
  pause = false;
  // No countdown value is negative, so -1 makes the next Update write the text even if the number
  // equals the last one shown.
  shownSeconds_ = -1;
  // SkipBtn disables the player, so it is enabled again before the clip restarts.
  player->SetEnabled(true);
  player->Stop();
  if (!player->Play()) {
    gameObject()->SetActive(false);
    ShowVideoRewardFun = nullptr;
    return false;
  }
  if (engine::Image* picture = videoImage.Get()) picture->sprite = player->frame();
  // Undoes the alpha of 0 that Update gives the countdown image in a VIDEO showing.
  if (engine::Image* countdown = imageTime.Get()) countdown->color = {1, 1, 1, 1};
  SetShown(closeBtn.Get(), false);
  SetShown(skipBtn.Get(), false);
  SetShown(banner.Get(), false);
  SetShown(endPic.Get(), false);
  SetShown(tip.Get(), false);
  if (engine::Image* countdown = imageTime.Get()) countdown->gameObject()->SetActive(true);
  return true;
}

double AdsPanel::Position() const {
  const engine::VideoPlayer* player = video.Get();
  return player ? player->time() : 0;
}

double AdsPanel::Length() const {
  const engine::VideoPlayer* player = video.Get();
  return player ? player->length() : 0;
}

void AdsPanel::Update() {
  // Back first answers an open skip question by continuing; otherwise it closes the ad, but only
  // once the close button is up.
  if (engine::Input::GetKeyDown(UIManager::kBackKey) || engine::Input::GetKeyDown("B")) {
    if (pause) ContinueBtn();
    else if (closeBtn && closeBtn->activeSelf()) CloseBtn();
  }
  // CloseBtn may have hidden the overlay just above, in this same update.
  if (pause || !gameObject()->activeSelf()) return;
  const double position = Position();
  const double length = Length();
  engine::Image* countdown = imageTime.Get();
  // The last 0.1 s counts as the end, so the end picture doesn't depend on the position reaching
  // the exact length.
  if (position >= length - 0.1) {
    SetShown(endPic.Get(), true);
    if (adType == OurAdType::VIDEO) {
      SetShown(closeBtn.Get(), true);
      SetShown(skipBtn.Get(), false);
      if (countdown) countdown->gameObject()->SetActive(false);
    }
    return;
  }
  if (position >= kButtonSeconds) {
    engine::GameObject* button = (adType == OurAdType::VIDEO ? skipBtn : closeBtn).Get();
    // The button's own hidden state makes this block run once per showing, so the banner slides in
    // only once.
    if (button && !button->activeSelf()) {
      button->SetActive(true);
      SetShown(banner.Get(), true);
      if (countdown) {
        // Only the image turns transparent: its child textTime must stay active to go on counting
        // down the clip.
        if (adType == OurAdType::VIDEO) countdown->color.a = 0;
        else countdown->gameObject()->SetActive(false);
      }
      SlideBannerIn();
    }
  }
  // VIDEO counts down to the clip's end, other types to the close button. In a 30 s VIDEO clip at
  // 12.4 s, 17.6 s are left and the text reads "18s".
  const double left = adType == OurAdType::VIDEO ? length - position : kButtonSeconds - position;
  const int seconds = std::max(0, static_cast<int>(std::lround(left)));
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    if (engine::Text* text = textTime.Get()) text->SetText(std::to_string(seconds) + "s");
  }
}

void AdsPanel::SlideBannerIn() {
  engine::RectTransform* rect = bannerRect_.Get();
  if (!rect) return;
  // A slide still running from an earlier showing would fight over the same position.
  engine::Tween::KillTweensOf(rect);
  // Its place is read once the canvas has laid it out: the first slide finds it there.
  if (!bannerPlaced_) {
    bannerY_ = rect->anchoredPosition().y;
    bannerPlaced_ = true;
  }
  // Starts kBannerRise above the resting place. bannerY_ is kept from the first slide, because a
  // later reading could catch the banner partway and shift its place for good.
  rect->SetAnchoredPosition({rect->anchoredPosition().x, bannerY_ + kBannerRise});
  engine::TweenAnchoredPositionY(rect, bannerY_, kBannerSeconds);
}

void AdsPanel::SkipBtn() {
  pause = true;
  // Disabling the player holds the clip while the question is open; ContinueBtn enables it again.
  if (engine::VideoPlayer* player = video.Get()) player->SetEnabled(false);
  SetShown(tip.Get(), true);
  if (engine::GameObject* question = tip ? FindPart(tip->transform(), "Image") : nullptr) {
    engine::Transform* t = question->transform();
    engine::Tween::KillTweensOf(t);
    t->localScale = {0.5f, 0.5f, 1};
    engine::TweenLocalScale(t, 1.0f, kTipSeconds).SetEase(engine::Ease::OutBack);
  }
}

void AdsPanel::ContinueBtn() {
  SetShown(tip.Get(), false);
  pause = false;
  if (engine::VideoPlayer* player = video.Get()) player->SetEnabled(true);
}

void AdsPanel::CloseBtn() {
  // Read before Stop, which may change the position. The 0.2 s margin is wider than Update's 0.1
  // s, so a close button shown at the end always comes with a completed clip: for 30 s, 29.9
  // against 29.8.
  const bool completed = Position() >= Length() - 0.2;
  // Taken out of the member first, so it runs at most once and a new RefreshPanel called from
  // within it can store its own callback.
  std::function<void(bool)> answer = std::move(ShowVideoRewardFun);
  ShowVideoRewardFun = nullptr;
  pause = false;
  SetShown(tip.Get(), false);
  if (engine::VideoPlayer* player = video.Get()) {
    player->SetEnabled(true);
    player->Stop();
  }
  // Hidden before the answer, so an answer that asks for the next ad finds the overlay free.
  gameObject()->SetActive(false);
  OurAdsManager* ads = OurAdsManager::Instance();
  // A VIDEO showing counts towards the daily total only when completed, and the answer says which
  // it was. Other types count on every close and answer true.
  if (adType == OurAdType::VIDEO) {
    if (completed) ads->UpdateDailyWatchOurAdsCount();
    if (answer) answer(completed);
  } else {
    ads->UpdateDailyInterstitialOurAdsCount();
    if (answer) answer(true);
  }
}

// Opens the app named by the "promoted_package" setting, naming Google Play's package as the
// store. The showing isn't closed and its callback stays pending.
void AdsPanel::LinkApp() {
  PlatformTool::Application_link(pkgName, "com.android.vending");
  OurGameAnalysis::Event("click_ourvideo");
}

}  // namespace game
