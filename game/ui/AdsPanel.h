#pragma once
// The overlay that plays the self-served ads: the promoted app's clip over everything, its countdown,
// then the skip button (rewarded video) or the close button (interstitial) after 5 s, the app's
// banner sliding in, and the end picture. Not a panel of the panel manager: its own canvas above
// "UICanvas", kept across scenes, hidden until an ad plays. OurAdsManager reaches it through the hook
// the ui module installs.
#include <functional>
#include <string>

#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "game/core/Singleton.h"
#include "game/services/OurAdsManager.h"

namespace game {

class AdsPanel : public Singleton<AdsPanel> {
 public:
  /// The overlay, loaded (hidden) from its prefab when there is none; null (error) when it cannot be.
  static AdsPanel* Create();
  /// The overlay when it exists and is shown.
  static AdsPanel* Shown();

  /// Plays an ad of `type` from its start and keeps `callback` for the answer; the overlay shows.
  /// False (warning) when the clip cannot be played.
  bool RefreshPanel(OurAdType type, std::function<void(bool)> callback);
  /// Answers and hides: completed (the clip within 0.2 s of its end) answers true and counts; a
  /// video left earlier answers false uncounted; an interstitial always counts and answers true.
  void CloseBtn();
  /// Pauses the video and asks whether to give up the reward.
  void SkipBtn();
  /// The answer "give up" of that question: the same as CloseBtn.
  void GiveUpBtn() { CloseBtn(); }
  /// The answer "continue": the question goes and the video plays on.
  void ContinueBtn();
  /// A touch on the ad: the promoted app's store page.
  void LinkApp();

  engine::Weak<engine::VideoPlayer> video;
  engine::Weak<engine::Image> videoImage;
  engine::Weak<engine::GameObject> closeBtn, skipBtn, banner, endPic, tip;
  engine::Weak<engine::Text> textTime;
  engine::Weak<engine::Image> imageTime;
  std::function<void(bool)> ShowVideoRewardFun;
  OurAdType adType = OurAdType::INTER;
  bool pause = false;
  /// The promoted app's store package (the setting "promoted_package").
  std::string pkgName;

  /// The clip of the promoted app, a built-in resource.
  static constexpr std::string_view kClipPath = "Video/ourad_skytiles";
  static constexpr std::string_view kPrefabPath = "UIPanel/AdsPanel/prefab/AdsPanel";
  /// Above "UICanvas" (100), below the frame-rate overlay.
  static constexpr int kSortingOrder = 300;
  /// Seconds before the skip or close button shows.
  static constexpr double kButtonSeconds = 5.0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SlideBannerIn();
  double Position() const;
  double Length() const;

  engine::Weak<engine::RectTransform> bannerRect_;
  float bannerY_ = 0;  ///< the banner's place at rest
  bool bannerPlaced_ = false;
  int shownSeconds_ = -1;  ///< the countdown's number last written, so the text is built once a second
};

}  // namespace game
