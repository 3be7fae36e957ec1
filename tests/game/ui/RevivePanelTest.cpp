// The revive offer over a run's display: a rewarded ad revives, a failed one leaves the offer up,
// giving up or running out of revives ends the run, and the countdown gives up unless an ad is out.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "game/core/EventManager.h"
#include "game/core/RunState.h"
#include "game/play/GameDataUI.h"
#include "game/services/AdController.h"
#include "game/ui/RevivePanel.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PanelReads.h"

namespace game::test {
namespace {

class Probe : public engine::Component {};

class RevivePanelTest : public PanelTest {
 protected:
  RevivePanelTest() {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    engine::GameObject* object = engine::GameObject::Create("GameDataUI");
    object->transform()->SetParent(canvas->transform());
    display = object->AddComponent<GameDataUI>();
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<Probe>();
    EventManager<GameSceneEvent, GameDataUI*>::AddListener(
        GameSceneEvent::OverGame, probe, [this](engine::Component*, GameDataUI* const&) { ++overGames; });
    EventManager<GameSceneEvent>::AddListener(GameSceneEvent::ReviveSuccess, probe,
                                              [this](engine::Component*) { ++revives; });
    EventManager<GameSceneEvent>::AddListener(GameSceneEvent::AgainGame, probe,
                                              [this](engine::Component*) { ++restarts; });
    RunState::IsPlay = true;
    Step();
  }

  /// The ad stand-in answers as `value` says.
  void Ads(const std::string& value) {
    Set("ad_standin=" + value);
    AdController::Instance().Init();
  }
  /// Offers the revive as the results display does, and waits for the revive button to slide in.
  RevivePanel* Offer() {
    auto* panel = dynamic_cast<RevivePanel*>(manager->ShowPanel(UIType::REVIVE, false));
    EXPECT_NE(panel, nullptr);
    if (panel && RevivePanel::revivenum > 0) StepSeconds(1.6);
    return panel;
  }
  GameDataUI* display = nullptr;
  int overGames = 0, revives = 0, restarts = 0;
};

TEST_F(RevivePanelTest, ASuccessfulAdRevivesTheRunOnceAndClosesTheOffer) {
  Ads("reward_ok:300");
  RevivePanel* panel = Offer();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(RevivePanel::IsRevive);
  ASSERT_TRUE(Tap("RevivePanel/bg/btn/freerevirebtn"));
  EXPECT_TRUE(panel->adInFlight());
  StepSeconds(0.2);
  EXPECT_EQ(revives, 0) << "the ad is still playing";
  EXPECT_TRUE(Shown(UIType::REVIVE));
  StepSeconds(0.2);
  EXPECT_EQ(revives, 1);
  EXPECT_FALSE(Shown(UIType::REVIVE));
  StepSeconds(0.6);  // the display applies the revive half a second later
  EXPECT_EQ(RevivePanel::revivenum, 998);
  EXPECT_FALSE(RevivePanel::IsRevive);
  EXPECT_TRUE(RunState::IsPlay);
  EXPECT_EQ(overGames, 0);
}

TEST_F(RevivePanelTest, AFailedAdLeavesTheOfferUpAndTheButtonUsableAfterTwoSeconds) {
  Ads("reward_fail");
  RevivePanel* panel = Offer();
  ASSERT_NE(panel, nullptr);
  const float before = panel->countdownLeft();
  ASSERT_TRUE(Tap("RevivePanel/bg/btn/freerevirebtn"));
  EXPECT_FALSE(panel->adInFlight());
  const std::string button = "RevivePanel/bg/btn/freerevirebtn";
  EXPECT_FALSE(InteractableAt(button));
  StepSeconds(1.8);
  EXPECT_FALSE(InteractableAt(button));
  StepSeconds(0.3);
  EXPECT_TRUE(InteractableAt(button));
  EXPECT_TRUE(Shown(UIType::REVIVE));
  EXPECT_EQ(revives, 0);
  EXPECT_EQ(RevivePanel::revivenum, 999);
  EXPECT_LT(panel->countdownLeft(), before - 2) << "the countdown runs on after a failed ad";
}

TEST_F(RevivePanelTest, GivingUpEndsTheRunWithoutCoins) {
  Ads("reward_ok:300");
  ASSERT_NE(Offer(), nullptr);
  ASSERT_TRUE(Tap("RevivePanel/bg/btn/giveupbtn"));
  EXPECT_EQ(overGames, 1);
  ASSERT_NE(display->results(), nullptr);
  EXPECT_EQ(display->results()->Gold_num, 0);
  // Neither the countdown nor a late press brings a second end or a revive.
  Tap("RevivePanel/bg/btn/freerevirebtn");
  StepSeconds(RevivePanel::kCountdownSeconds);
  EXPECT_EQ(overGames, 1);
  EXPECT_EQ(revives, 0);
}

TEST_F(RevivePanelTest, WithNoReviveLeftTheOfferDarkensAndTheResultsFollowAfterOneAndAHalfSeconds) {
  RevivePanel::revivenum = 0;
  RevivePanel* panel = Offer();
  ASSERT_NE(panel, nullptr);
  StepSeconds(1.4);
  EXPECT_EQ(overGames, 0);
  EXPECT_GT(AlphaAt("RevivePanel/bg"), 0.6f);
  StepSeconds(0.2);
  EXPECT_EQ(overGames, 1);
  EXPECT_NEAR(AlphaAt("RevivePanel/bg"), 0.8f, 0.01f);
  panel->onReviveBtn();
  EXPECT_FALSE(panel->adInFlight()) << "no ad is asked for without a revive left";
}

// The countdown gives up when it runs out, but stands still while an ad is out: a player watching
// the ad is not sent to the results.
TEST_F(RevivePanelTest, TheCountdownGivesUpAtZeroAndWaitsWhileAnAdIsOut) {
  Ads("silent");
  RevivePanel* panel = Offer();
  ASSERT_NE(panel, nullptr);
  const std::string seconds = "RevivePanel/bg/countdown/seconds";
  EXPECT_EQ(TextAt(seconds), "9");  // 1.6 s after the offer
  ASSERT_TRUE(Tap("RevivePanel/bg/btn/freerevirebtn"));
  ASSERT_TRUE(panel->adInFlight());
  const float held = panel->countdownLeft();
  StepSeconds(RevivePanel::kCountdownSeconds + 1);
  EXPECT_FLOAT_EQ(panel->countdownLeft(), held);
  EXPECT_EQ(overGames, 0);

  // Shown again (the silent ad never answered), the offer starts its countdown afresh.
  manager->HidePanel(UIType::REVIVE, false);
  Ads("none");
  Offer();
  EXPECT_FALSE(panel->adInFlight());
  StepSeconds(RevivePanel::kCountdownSeconds - 1.6 - 0.2);
  EXPECT_EQ(overGames, 0);
  EXPECT_EQ(TextAt(seconds), "1");
  StepSeconds(0.3);
  EXPECT_EQ(overGames, 1);
}

// A restart begins the song again: the run's revives back to 999, the run stopped, AgainGame
// posted; the countdown no longer ends the run being reloaded.
TEST_F(RevivePanelTest, RestartingResetsTheRunAndStopsTheCountdown) {
  RevivePanel::revivenum = 3;
  ASSERT_NE(Offer(), nullptr);
  ASSERT_TRUE(Tap("RevivePanel/bg/btn/againbtn"));
  EXPECT_EQ(RevivePanel::revivenum, 999);
  EXPECT_FALSE(RunState::IsPlay);
  EXPECT_EQ(restarts, 1);
  StepSeconds(RevivePanel::kCountdownSeconds);
  EXPECT_EQ(overGames, 0);
}

}  // namespace
}  // namespace game::test
