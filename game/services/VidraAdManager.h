#pragma once
// The video-ad network: starts its SDK and keeps one rewarded and one interstitial placement
// loaded. A component of the services root, reached by Instance() (nullptr while none exists);
// started only when the setting "ad_standin" is "networks". Main thread (the SDK answers there).
#include <functional>
#include <string>
#include <string_view>

#include "game/core/Singleton.h"
#include "game/services/VideoAdSdk.h"

namespace game {

class VidraAdManager : public Singleton<VidraAdManager>,
                       public VideoAdSdk::InitializationListener,
                       public VideoAdSdk::LoadListener,
                       public VideoAdSdk::ShowListener {
 public:
  static VidraAdManager* Instance() { return _instance; }

  std::string gameID, InterstitialID, RewardedAdID;
  bool isInit = false;
  bool isCacheRewardFinish = false, isCacheInterstitialFinish = false;
  bool isCachingReward = false, isCachingInterstitial = false;
  bool isShowingInterstitialAds = false, isShowingRewardAds = false;

  void Init() override;
  void Release() override;
  void RequestRewardedAd(std::string_view type);
  void RequestInterstitial(std::string_view type);
  /// Shows the rewarded placement when it is loaded or loading: `callback(true)` only when the
  /// viewer completes it (a skipped ad gives no answer). Then a new load starts.
  void ShowRewardedAd(std::function<void(bool)> callback);
  void ShowInterstitialAd();

  void OnInitializationComplete() override;
  void OnInitializationFailed(VideoAdSdk::InitializationError error, std::string_view message) override;
  void OnAdLoaded(std::string_view placementId) override;
  void OnAdFailedToLoad(std::string_view placementId, VideoAdSdk::LoadError error, std::string_view message) override;
  void OnShowFailure(std::string_view placementId, VideoAdSdk::ShowError error, std::string_view message) override;
  void OnShowStart(std::string_view placementId) override;
  void OnShowClick(std::string_view placementId) override;
  void OnShowComplete(std::string_view placementId, VideoAdSdk::ShowCompletionState state) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::function<void(bool)> ShowVideoRewardFun;
};

}  // namespace game
