// The networks' ads as a person sees them: the full-screen overlay with its countdown and close
// button, the consent form and the banner strip, driven by taps and frames.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/content/SaveData.h"
#include "game/services/AdScreen.h"
#include "game/services/AdmobManager.h"
#include "game/services/BannerViewController.h"
#include "game/services/InterstitialAdController.h"
#include "game/services/MainAdSdk.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

class NetworkAdOverlayTest : public PanelTest {
 protected:
  AdmobManager* StartNetworks() {
    for (const char* s : {"ad_standin=networks", "ad_latency_ms=100", "ad_show_seconds=2", "ad_interstitial_id=unit/inter",
                          "ad_rewarded_id=unit/reward", "ad_app_open_id=unit/open", "ad_banner_id=unit/banner"}) {
      Set(s);
    }
    SaveData::Instance().isAcceptProctol = true;
    auto* admob = engine::GameObject::Create("SDKManager")->AddComponent<AdmobManager>();
    AdmobManager::SetInstance(admob);
    admob->Init();
    return admob;
  }
  /// Frames, each followed by the network thread's deliveries.
  void Settle(double seconds) {
    for (double t = 0; t < seconds; t += driver.frameStep()) {
      Step();
      MainAdSdk::WaitIdle();
    }
    // One more frame, so that what the last delivery left for the game to handle is dealt with
    // before the test looks.
    Step();
  }
  /// The consent form is required, shows, and is answered with `button`.
  void ConsentBy(const std::string& button) {
    // Set ahead of StartNetworks, so that the requirement already holds when Init runs.
    Set("ad_consent_required=true");
    StartNetworks();
    Settle(0.1);
    ASSERT_TRUE(Active("ConsentOverlay"));
    EXPECT_FALSE(MainAdSdk::CanRequestAds());
    ASSERT_TRUE(TapObject("ConsentOverlay/bg/" + button));
    EXPECT_FALSE(Active("ConsentOverlay"));
    // Three times the 100 ms latency, which leaves room for an ad to load after the answer.
    Settle(0.3);
    EXPECT_TRUE(InterstitialAdController::Instance().CanShowAd());
  }
  static bool Active(const std::string& path) { return engine::GameObject::Find(path) != nullptr; }
};

TEST_F(NetworkAdOverlayTest, AnInterstitialClosesByItsButtonOnlyAfterTheCountdown) {
  AdmobManager* admob = StartNetworks();
  Settle(0.3);
  std::atomic<int> answers{0};
  // A success adds 1 and a failure 100, so a total of exactly 1 means one success and nothing
  // else; a repeated success would give 2.
  admob->ShowRewardedAdWithInterstitial([&answers](bool success) { answers += success ? 1 : 100; });
  Step();
  ASSERT_TRUE(Active("NetworkAdOverlay"));
  EXPECT_TRUE(Active("NetworkAdOverlay/countdown"));
  EXPECT_FALSE(Active("NetworkAdOverlay/closeBtn"));
  // Just past the 2 seconds of ad_show_seconds.
  Settle(2.1);
  EXPECT_FALSE(Active("NetworkAdOverlay/countdown"));
  ASSERT_TRUE(TapObject("NetworkAdOverlay/closeBtn"));
  EXPECT_FALSE(Active("NetworkAdOverlay"));
  Settle(0.1);
  EXPECT_EQ(answers, 1);
}

TEST_F(NetworkAdOverlayTest, ARewardedAdRewardsOnlyAViewerWhoWaitedForTheCountdown) {
  struct Case {
    double watched;
    bool earned;
  };
  AdmobManager* admob = StartNetworks();
  // One viewer leaves halfway through the 2 second countdown, the other just after it.
  for (const Case c : {Case{1.0, false}, Case{2.2, true}}) {
    SCOPED_TRACE(c.watched);
    // Repeated on each turn, so the second showing also has time to get its ad.
    Settle(0.3);
    std::atomic<int> answers{0};
    std::atomic<bool> earned{false};
    ASSERT_TRUE(admob->ShowRewardedAd([&](bool e) {
      earned = e;
      ++answers;
    }));
    Settle(c.watched);
    ASSERT_TRUE(TapObject("NetworkAdOverlay/closeBtn")) << "a rewarded ad can be closed at any time";
    // The callback holds references to this turn's locals, so its answer has to arrive before the
    // turn ends.
    Settle(0.1);
    // Since earned starts as false, only this count tells an unearned reward from no answer at
    // all.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(earned, c.earned);
  }
}

TEST_F(NetworkAdOverlayTest, TheConsentFormStaysAwayWhenConsentIsNotRequired) {
  StartNetworks();
  Settle(0.3);
  EXPECT_FALSE(Active("ConsentOverlay"));
  EXPECT_TRUE(InterstitialAdController::Instance().CanShowAd());
}

TEST_F(NetworkAdOverlayTest, ConsentingOnTheFormLetsAdsLoad) { ConsentBy("consentBtn"); }

TEST_F(NetworkAdOverlayTest, RefusingPersonalisedAdsOnTheFormStillLetsAdsLoad) { ConsentBy("refuseBtn"); }

TEST_F(NetworkAdOverlayTest, TheBannerIsAStripAtTheBottomThatRemakesItselfWhenTapped) {
  StartNetworks();
  Settle(0.3);
  EXPECT_FALSE(Active("BannerStrip"));
  BannerViewController::Instance().LoadAdOrigin();
  Settle(0.2);
  ASSERT_TRUE(Active("BannerStrip/banner"));
  auto* rect = engine::GameObject::Find("BannerStrip/banner")->GetComponent<engine::RectTransform>();
  EXPECT_FLOAT_EQ(rect->rect().height, 162.0f) << "54 units at a scale of 3 on the 1080-wide canvas";
  // Kept from before the tap, because the path of the strip is the same after it is remade.
  const auto before = BannerViewController::Instance().bannerView();
  ASSERT_TRUE(TapObject("BannerStrip/banner"));
  Settle(0.2);
  EXPECT_NE(BannerViewController::Instance().bannerView(), before);
  EXPECT_TRUE(Active("BannerStrip/banner"));
}

}  // namespace
}  // namespace game::test
