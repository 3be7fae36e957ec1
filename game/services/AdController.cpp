#include "game/services/AdController.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "game/content/NetworkChecker.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/services/AdmobManager.h"
#include "game/services/AppOpenAdController.h"
#include "game/services/BannerViewController.h"
#include "game/services/OurAdsManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/services/VidraAdManager.h"

namespace game {
namespace {

using AdsBus = EventManager<GameEventForAds>;

constexpr float kConnectedProbeInterval = 60;
constexpr float kOfflineProbeInterval = 10;
constexpr int kFailuresBeforeNetworkPanel = 2;  // the panel comes at the probe after the third failure

// The stand-in's late answer, on the main thread after `seconds` of unscaled game time, so a
// rewarded ad watched over a paused game still ends.
engine::Routine AnswerAfter(AdController::AdAnswer action, float seconds, bool success) {
  co_await engine::WaitRealtime(seconds);
  action(success, AdType::OurAd);
}

}  // namespace

AdController& AdController::Instance() {
  // A facade that is no longer alive is replaced like a missing one. The final return relies on
  // Init having registered the new component.
  if (_instance && _instance->IsAlive()) return *_instance;
  engine::GameObject* holder = engine::GameObject::Create("AdController");
  engine::Object::DontDestroyOnLoad(holder);
  if (AdController* made = holder->AddComponent<AdController>()) made->Init();
  return *_instance;
}

void AdController::ResetClassState() { _instance = nullptr; }

void AdController::Init() {
  SetInstance(this);
  if (!IsInstance()) {
    engine::Log::Warning("AdController: a facade exists already; this one stays idle");
    return;
  }
  standin_ = AdStandin::FromSettings();
  if (std::exchange(bannerReactionsRegistered_, true)) return;
  AdsBus::AddListener(GameEventForAds::OnEnterGame, this, [](engine::Component*) {
    engine::Log::Info(">>>>>>>>>>onGame Start, change banner to origin<<<<<<<<<<<<<<<<<<");
    BannerViewController::Instance().LoadAdOrigin();
  });
  AdsBus::AddListener(GameEventForAds::OnGameFinished, this, [](engine::Component*) {
    engine::Log::Info(">>>>>>>>>>onGame Finished, change banner to fold<<<<<<<<<<<<<<<<<<");
    BannerViewController::Instance().LoadAd();
  });
}

void AdController::ShowRewardAd(AdAnswer action, std::string_view msg, std::string_view msg2) {
  engine::Log::Info("AdController: rewarded ad for \"" + std::string(msg) + (msg2.empty() ? "" : "\" \"") +
                    std::string(msg2) + "\"");
  if (!UsesNetworks()) return AnswerStandinReward(std::move(action));
  // Stored before any source is asked, because the own ads can refuse at once and their answer
  // looks for the callback here.
  actionRewardFun = std::move(action);
  EventKey1 = msg;
  EventKey2 = msg2;
  AdmobManager* main = AdmobManager::Instance();
  // A loaded interstitial goes ahead of a loaded rewarded ad, even for a reward request.
  if (main && main->IsLoadInterstitial()) {
    main->ShowRewardedAdWithInterstitial([](bool success) {
      // The network's callback only posts the result; the answer itself runs from the main thread
      // queue and checks there that a facade still exists.
      engine::MainThreadQueue::Post([success] { AnswerMainNetwork(success, "AdMobInterRewardAdShowComplete"); });
    });
    return;
  }
  if (main && main->IsAdRewardReceive()) {
    main->ShowRewardedAd([](bool earned) {
      engine::MainThreadQueue::Post([earned] { AnswerMainNetwork(earned, "AdMobRewardAdShowComplete"); });
    });
    return;
  }
  VidraAdManager* video = VidraAdManager::Instance();
  // When the own ad and the video ad both answer, the first to do so takes the stored callback and
  // the later one finds none to call.
  if (video && !video->isCachingReward) {
    // Without a video ad the request only starts its load; the own ad answers meanwhile.
    if (!video->isCacheRewardFinish) ShowOurRewardedAd();
    RewardEvent("AdMobRewardAdShowFail");
    video->ShowRewardedAd([](bool) {
      if (!_instance) return;
      _instance->RewardEvent("VidraAdRewardAdShowComplete");
      _instance->AnswerReward(true, AdType::VidraAd);
    });
    return;
  }
  RewardEvent("VidraAd RewardAd Show Fail");
  ShowOurRewardedAd();
}

void AdController::ShowInterstitialAd(AdAnswer action) {
  if (!UsesNetworks()) return AnswerStandinInterstitial(std::move(action));
  actionInterFun = std::move(action);
  AdmobManager* main = AdmobManager::Instance();
  if (main && main->IsLoadInterstitial()) {
    // The caller is answered right after the show call, without waiting for the viewer to close
    // the ad.
    main->ShowInterstitial();
    return AnswerInterstitial(true, AdType::Admob);
  }
  VidraAdManager* video = VidraAdManager::Instance();
  if (video && !video->isCachingInterstitial) {
    if (video->isCacheInterstitialFinish) {
      video->ShowInterstitialAd();
      AnswerInterstitial(true, AdType::VidraAd);
      OurGameAnalysis::Event("_ShowInterstitialAdShow");
      return;
    }
    // Without a video interstitial the request only starts its load; the own ad answers meanwhile.
    ShowOurInterstitial();
    video->ShowInterstitialAd();
    return;
  }
  ShowOurInterstitial();
}

bool AdController::IsInterstitialLoaded() {
  if (!UsesNetworks()) return standin_.mode == AdStandin::Mode::Inter;
  AdmobManager* main = AdmobManager::Instance();
  if (main && main->IsLoadInterstitial()) return true;
  const VidraAdManager* video = VidraAdManager::Instance();
  return video && video->isCacheInterstitialFinish;
}

bool AdController::IsAppOpenCanShow() { return UsesNetworks() && AppOpenAdController::Instance().CanShowAd(); }

// The main network's answer, on the main thread: the event on success, then the caller.
void AdController::AnswerMainNetwork(bool success, std::string_view completeEvent) {
  if (!_instance) return;
  if (success) _instance->RewardEvent(completeEvent);
  _instance->AnswerReward(success, AdType::Admob);
}

void AdController::AnswerStandinReward(AdAnswer action) {
  switch (standin_.mode) {
    case AdStandin::Mode::Silent:
      // The callback is dropped without being called, so the request stays unanswered.
      return;
    case AdStandin::Mode::RewardOk:
      // The delay is converted from milliseconds to seconds: "reward_ok:1500" answers with success
      // after 1.5 seconds.
      engine::Routines::Start(nullptr,
                              AnswerAfter(std::move(action), static_cast<float>(standin_.rewardDelayMs) / 1000.0f, true));
      return;
    // ShowRewardAd does not come here in the Networks mode; the other modes in this group refuse
    // before the request returns.
    case AdStandin::Mode::Networks:
    case AdStandin::Mode::None:
    case AdStandin::Mode::Inter:
    case AdStandin::Mode::RewardFail:
      action(false, AdType::OurAd);
      return;
  }
}

void AdController::AnswerStandinInterstitial(AdAnswer action) {
  if (standin_.mode == AdStandin::Mode::Silent) return;
  // The answer comes before ShowInterstitialAd returns. RewardOk refuses here, since it covers
  // rewarded ads only.
  action(standin_.mode == AdStandin::Mode::Inter, AdType::OurAd);
}

// The own ads answer on the main thread: at once when refused, otherwise when their overlay closes.
void AdController::ShowOurRewardedAd() {
  auto answer = [](bool success) {
    if (!_instance) return;
    _instance->RewardEvent(success ? "OurAdsRewardAdShowComplete" : "OurAdsRewardAdShowFail");
    _instance->AnswerReward(success, AdType::OurAd);
  };
  if (OurAdsManager* own = OurAdsManager::Instance()) return own->ShowRewardedAd(answer);
  // Without an own-ads manager the request still gets an answer, a failure.
  answer(false);
}

void AdController::ShowOurInterstitial() {
  auto answer = [](bool success) {
    if (_instance) _instance->AnswerInterstitial(success, AdType::OurAd);
  };
  if (OurAdsManager* own = OurAdsManager::Instance()) return own->ShowInterstitial(answer);
  answer(false);
}

// The stored callback is taken out before it runs: it may make the next request, which stores its own.
void AdController::AnswerReward(bool success, AdType source) {
  AdAnswer action = std::move(actionRewardFun);
  // Emptied explicitly, so that a second answer to the same request finds nothing to call.
  actionRewardFun = nullptr;
  if (action) action(success, source);
}

void AdController::AnswerInterstitial(bool success, AdType source) {
  AdAnswer action = std::move(actionInterFun);
  actionInterFun = nullptr;
  if (action) action(success, source);
}

void AdController::RewardEvent(std::string_view name) const {
  // The first label is sent even when it is empty; the second only when it has text.
  if (EventKey2.empty()) return OurGameAnalysis::Event(name, EventKey1);
  OurGameAnalysis::Event(name, EventKey1, EventKey2);
}

void AdController::Update() {
  if (!IsInstance() || !UsesNetworks()) return;
  passTime += engine::Time::deltaTime();
  // The interval starts at 0, so the first probe goes out as soon as any time has passed.
  if (passTime <= deltaNetworkCheckTime) return;
  passTime = 0;
  // Must be set before the probe starts: an offline answer arrives during the start and shortens
  // the interval to 10, which a later assignment would overwrite.
  deltaNetworkCheckTime = kConnectedProbeInterval;
  // The count before this probe's answer: an offline probe answers before it returns.
  const int failedBefore = networkFailedTimes;
  StartRoutine(NetworkChecker::CheckGoogleConnectivity([this](bool connected) { OnProbeAnswer(connected); }));
  // After three failed probes the fourth sees 3 > 2 and shows the panel, unless an interstitial is
  // ready to be shown. It does not wait for a connected answer from the fourth probe; when that
  // arrives, OnProbeAnswer hides the panel again.
  if (failedBefore > kFailuresBeforeNetworkPanel && !IsInterstitialLoaded())
    PanelRequests::ShowPanel(UIType::CHECKNET, false);
}

void AdController::OnProbeAnswer(bool connected) {
  if (connected) {
    deltaNetworkCheckTime = kConnectedProbeInterval;
    // One success clears the count, so only failures in a row lead to the panel.
    networkFailedTimes = 0;
    PanelRequests::HidePanel(UIType::CHECKNET, false);
  } else {
    deltaNetworkCheckTime = kOfflineProbeInterval;
    ++networkFailedTimes;
  }
}

}  // namespace game
