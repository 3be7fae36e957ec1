/*
 * Takes the video ad manager through loading, showing, failing and being destroyed, on the shared
 * ad fixture. Run lets time pass so that loads can answer, and Watch decides how a shown ad ends.
 * The manager's flags, the recorded answers and the log are then checked.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/game/services/AdNetworkFixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

using VideoNetwork = AdNetworkTest;

// One manager goes through a skipped rewarded ad, a completed interstitial and a completed
// rewarded ad. Only the last may answer, and only its own listener. The flags at the end are read
// without another Run, so the next load starts as part of closing the ad.
TEST_F(VideoNetwork, KeepsBothPlacementsLoadedAndRewardsOnlyACompletedView) {
  VidraAdManager* video = StartVideo();
  EXPECT_TRUE(video->isInit);
  Run(0.2);
  EXPECT_TRUE(video->isCacheRewardFinish);
  EXPECT_TRUE(video->isCacheInterstitialFinish);

  Answers skipped;
  video->ShowRewardedAd(skipped.Listener());
  EXPECT_TRUE(video->isShowingRewardAds);
  Watch(1);  // skipped before the end
  Run(0.2);
  EXPECT_EQ(skipped.count, 0) << "a skipped ad gives no answer";
  EXPECT_TRUE(video->isCacheRewardFinish) << "a new rewarded ad loads";

  video->ShowInterstitialAd();  // a completed interstitial does not answer the skipped request
  Watch(2);
  Run(0.2);
  EXPECT_EQ(skipped.count, 0);

  Answers completed;
  video->ShowRewardedAd(completed.Listener());
  Watch(2);
  EXPECT_EQ(completed.count, 1);
  EXPECT_TRUE(completed.last);
  EXPECT_TRUE(completed.onMainThread);
  EXPECT_FALSE(video->isShowingRewardAds);
  EXPECT_TRUE(video->isCachingReward);
}

TEST_F(VideoNetwork, AnEmptyGameIdFailsTheStartAndNothingLoads) {
  Set("video_ad_game_id=");
  VidraAdManager* video = StartVideo();
  Run(0.2);
  EXPECT_TRUE(log.Has(LogLevel::Error, "VidraAd Initialization Failed"));
  EXPECT_FALSE(video->isCacheRewardFinish || video->isCachingReward);
}

TEST_F(VideoNetwork, AFailedShowLeavesNoAdMarkedAsShowing) {
  StartMain();
  VidraAdManager* video = StartVideo();
  Run(0.2);
  // The screen now refuses the ad, so the show fails after the request was accepted. The pause and
  // resume below then bring up an app-open ad, which a showing flag left set would hold back.
  screenTakes = false;
  Answers refused;
  video->ShowRewardedAd(refused.Listener());
  Run();
  EXPECT_TRUE(log.Has(LogLevel::Error, "VidraAd Error showing Ad Unit Rewarded_Android"));
  EXPECT_FALSE(video->isShowingRewardAds);
  screenTakes = true;
  engine::Engine::SetApplicationPaused(true);
  engine::Engine::SetApplicationPaused(false);
  EXPECT_EQ(AdScreen::ShownKind(), AdScreen::Kind::AppOpen) << "the app-open ad is not kept away for good";
  EXPECT_EQ(refused.count, 0);
}

TEST_F(VideoNetwork, ASlowLoadAnswersAfterTheManagerWentAwayReachNoOne) {
  // Loads take a second, so they are still pending when the manager is destroyed after 0.2 s. By
  // 1.4 s in all, their answers are due.
  Set("ad_latency_ms=1000");
  VidraAdManager* video = StartVideo();
  Run(0.2);
  engine::Object::Destroy(video->gameObject());
  Run(1.2);  // the loads answer now; the manager is gone
  EXPECT_EQ(VidraAdManager::Instance(), nullptr);
  EXPECT_FALSE(log.Has(LogLevel::Info, "VidraAd Ad Loaded"));
}

}  // namespace
}  // namespace game::test
