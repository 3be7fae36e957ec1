#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/OurAdsManager.h"
#include "game/services/PlatformTool.h"
#include "game/ui/AdsPanel.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

// The overlay playing the pipeline's 15-s clip of the promoted app, 20 frames a second.
class AdsPanelTest : public PanelTest {
 protected:
  AdsPanelTest() {
    driver.SetFrameStep(0.05);
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 24;
    local.tm_hour = 10;
    local.tm_isdst = -1;
    const auto now = std::chrono::system_clock::from_time_t(mktime(&local));
    OurAdsManager::SetClock([now] { return now; });
  }

  // Asks for an own ad the way the facade does; the overlay then plays it (null, with a failure,
  // when it does not).
  AdsPanel* Play(OurAdType type) {
    answer.reset();
    auto listen = [this](bool ok) { answer = ok; };
    if (type == OurAdType::VIDEO) OurAdsManager::Instance()->ShowRewardedAd(listen);
    else OurAdsManager::Instance()->ShowInterstitial(listen);
    AdsPanel* panel = AdsPanel::Shown();
    EXPECT_NE(panel, nullptr) << "no overlay (is " << AdsPanel::kClipPath << " among the resources?)";
    EXPECT_FALSE(answer);
    return panel;
  }
  // Plays on until the clip is at `seconds` (at most).
  void PlayTo(double seconds) {
    driver.RunUntil(
        [seconds] {
          const AdsPanel* ad = AdsPanel::Shown();
          const engine::VideoPlayer* player = ad ? ad->video.Get() : nullptr;
          return !player || player->time() >= seconds - 1e-6;
        },
        static_cast<int>(seconds * 20) + 40);
  }
  static double Time(const AdsPanel& ad) {
    const engine::VideoPlayer* player = ad.video.Get();
    return player ? player->time() : -1;
  }
  static double Length(const AdsPanel& ad) {
    const engine::VideoPlayer* player = ad.video.Get();
    return player ? player->length() : -1;
  }
  bool PartShown(const char* path) const {
    engine::GameObject* part = engine::GameObject::Find(std::string("AdsPanel/") + path);
    return part && part->activeInHierarchy();
  }
  std::string Countdown() const {
    engine::GameObject* object = engine::GameObject::Find("AdsPanel/imageTime/textTime");
    const engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string("(no countdown)");
  }
  // A touch on the middle of the overlay's part at `path`, then a frame.
  void TapAd(const char* path) {
    engine::GameObject* part = engine::GameObject::Find(std::string("AdsPanel/") + path);
    ASSERT_NE(part, nullptr) << path;
    const engine::Vec2 at = part->GetComponent<engine::RectTransform>()->screenCenter();
    engine::Input::InjectPointerDown(engine::Input::kMousePointerId, at);
    engine::Input::InjectPointerUp(engine::Input::kMousePointerId, at);
    Step();
  }
  int Count(const char* key) const { return engine::Preferences::Current()->GetInt(key); }

  std::optional<bool> answer;
};

// The rewarded video: a countdown of what is left, the skip button and the banner at 5 s, the skip
// question pausing the clip until "continue" (or the back key), and giving up answers false uncounted.
TEST_F(AdsPanelTest, AVideoCountsDownOffersSkipAndGivingUpEarnsNothing) {
  AdsPanel* shown = Play(OurAdType::VIDEO);
  ASSERT_NE(shown, nullptr);
  AdsPanel& ad = *shown;
  ASSERT_NEAR(Length(ad), 15.0, 0.06);
  Step();
  EXPECT_EQ(Countdown(), "15s");
  PlayTo(2.0);
  Step();
  EXPECT_EQ(Countdown(), "13s");
  EXPECT_FALSE(PartShown("skipBtn"));
  EXPECT_FALSE(PartShown("banner"));
  EXPECT_FALSE(PartShown("closeBtn"));
  Key("Escape");  // nothing to close yet
  EXPECT_NE(AdsPanel::Shown(), nullptr);

  PlayTo(5.0);
  Step();
  EXPECT_TRUE(PartShown("skipBtn"));
  EXPECT_TRUE(PartShown("banner"));
  const engine::Image* ring = ad.imageTime.Get();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->color.a, 0.0f) << "the countdown ring fades, its number stays";
  EXPECT_EQ(Countdown(), "10s");
  // The banner drops into its place from 400 units above in 0.3 s.
  engine::GameObject* bannerObject = engine::GameObject::Find("AdsPanel/banner");
  auto* banner = bannerObject ? bannerObject->GetComponent<engine::RectTransform>() : nullptr;
  ASSERT_NE(banner, nullptr);
  EXPECT_GT(banner->anchoredPosition().y, 250.0f);
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(banner->anchoredPosition().y, 200.0f);

  TapAd("skipBtn");
  EXPECT_TRUE(ad.pause);
  EXPECT_TRUE(PartShown("tip"));
  const double held = Time(ad);
  StepSeconds(1.0);
  EXPECT_EQ(Time(ad), held) << "the question holds the clip";
  Key("Escape");  // the back key answers "continue"
  EXPECT_FALSE(PartShown("tip"));
  StepSeconds(1.0);
  EXPECT_GT(Time(ad), held + 0.9);

  TapAd("skipBtn");
  TapAd("tip/Image/continueBtn");
  EXPECT_FALSE(ad.pause);
  TapAd("skipBtn");
  TapAd("tip/Image/giveUpBtn");
  EXPECT_EQ(answer, std::optional<bool>(false));
  EXPECT_EQ(AdsPanel::Shown(), nullptr);
  EXPECT_EQ(Count("DailyWatchOurAdsCount"), 0);
}

// Watched to its end, the video shows the end picture and the close button; the key B closes it,
// answering true and counting it.
TEST_F(AdsPanelTest, AVideoWatchedToItsEndRewardsAndCounts) {
  ASSERT_NE(Play(OurAdType::VIDEO), nullptr);
  PlayTo(15.0);
  Step();
  EXPECT_TRUE(PartShown("endPic"));
  EXPECT_TRUE(PartShown("closeBtn"));
  EXPECT_FALSE(PartShown("skipBtn"));
  EXPECT_FALSE(PartShown("imageTime"));
  Key("B");
  EXPECT_EQ(answer, std::optional<bool>(true));
  EXPECT_EQ(AdsPanel::Shown(), nullptr);
  EXPECT_EQ(Count("DailyWatchOurAdsCount"), 1);
}

// The interstitial counts down 5 s to its close button; closed long before the clip's end it still
// counts and answers true. The back key meanwhile leaves the panels behind it alone.
TEST_F(AdsPanelTest, AnInterstitialClosedEarlyCountsAndAnswersTrue) {
  ASSERT_NE(manager->ShowPanel(UIType::SETTING, false), nullptr);
  ASSERT_NE(Play(OurAdType::INTER), nullptr);
  PlayTo(2.0);
  Step();
  EXPECT_EQ(Countdown(), "3s");
  EXPECT_FALSE(PartShown("closeBtn"));
  Key("Escape");
  EXPECT_TRUE(Shown(UIType::SETTING)) << "the back key belongs to the ad while it shows";
  PlayTo(5.0);
  Step();
  EXPECT_TRUE(PartShown("closeBtn"));
  EXPECT_TRUE(PartShown("banner"));
  EXPECT_FALSE(PartShown("imageTime"));
  TapAd("closeBtn");
  EXPECT_EQ(answer, std::optional<bool>(true));
  EXPECT_EQ(Count("DailyInterstitialOurAdsCount"), 1);
  EXPECT_TRUE(Shown(UIType::SETTING));
}

// A touch on the ad opens the promoted app's store page and sends "click_ourvideo".
TEST_F(AdsPanelTest, ATouchOnTheAdOpensThePromotedApp) {
  Set("promoted_package=rozav.ivud.skytiles");
  ASSERT_NE(Play(OurAdType::VIDEO), nullptr);
  TapAd("video");
  const auto urls = OpenedUrls(1);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], PlatformTool::StoreLink("rozav.ivud.skytiles"));
  EXPECT_EQ(Events("click_ourvideo").size(), 1u);
  EXPECT_NE(AdsPanel::Shown(), nullptr) << "the ad plays on";
}

// Mid-video the overlay draws the clip's frame over the panels, with its countdown; the picture is
// written to $VANTU_SHOT_DIR/ads_overlay.png when that is set.
TEST_F(AdsPanelTest, TheOverlayDrawsTheClipOverThePanels) {
  auto target = engine::OffscreenRenderer::Create(270, 480);
  ASSERT_NE(target, nullptr);
  engine::Renderer::SetTarget(target.get());
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  camera->backgroundColor = engine::Color::Black();
  ASSERT_NE(manager->ShowPanel(UIType::SETTING, false), nullptr);
  ASSERT_NE(Play(OurAdType::VIDEO), nullptr);
  PlayTo(6.0);
  Step();
  // The clip's sky fills the middle of the screen (blue above pink), not the settings panel.
  const engine::Color32 sky = target->ReadPixel(135, 60);
  EXPECT_GT(sky.b, 150);
  EXPECT_GT(sky.b, sky.r);
  if (const char* dir = std::getenv("VANTU_SHOT_DIR")) {
    EXPECT_TRUE(target->SavePng(std::string(dir) + "/ads_overlay.png"));
  }
  engine::Renderer::SetTarget(nullptr);
}

}  // namespace
}  // namespace game::test
