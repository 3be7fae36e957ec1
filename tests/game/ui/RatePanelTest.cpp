// The rating prompt and the exit dialog of the built panel: what each number of stars does, the
// back key in both forms, the rows of the exit dialog and the stars' light-up.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/GameConfig.h"
#include "game/services/PlatformTool.h"
#include "game/ui/RatePanel.h"
#include "game/ui/TipPanel.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

// Drives the one panel in its two forms, prompt and exit dialog, through taps, the Escape key and
// stepped time. ShowRate opens the form a test wants. What the panel saved is judged through
// Reloaded, which drops the state in memory and reads the store. Because of that, tests set their
// starting values in SaveData again before each pass or key press.
class RatePanelTest : public PanelTest {
 protected:
  RatePanel* ShowRate(bool exitForm) {
    // The form is chosen in the callback passed to ShowPanel. The result is null when the panel is
    // not a RatePanel, so callers check it first.
    auto* rate = dynamic_cast<RatePanel*>(manager->ShowPanel(UIType::RATE, true, [exitForm](UIBase* panel) {
      if (auto* r = dynamic_cast<RatePanel*>(panel)) r->SetIsExit(exitForm);
    }));
    StepSeconds(0.4);  // its show animation
    return rate;
  }
  /// The saved state as the next start reads it.
  static SaveData Reloaded() {
    SaveData::ResetClassState();
    DataManager::LoadGameDataFromJson();
    return SaveData::Instance();
  }
  // An object that is already gone counts as inactive.
  static bool Active(const engine::Weak<engine::GameObject>& object) {
    const engine::GameObject* o = object.Get();
    return o && o->activeInHierarchy();
  }
  std::string TipText() const {
    const auto* tip = dynamic_cast<const TipPanel*>(manager->PanelDict().at(UIType::TIP).Get());
    const engine::Text* text = tip ? tip->tipText.Get() : nullptr;
    return text ? text->text() : "";
  }
};

TEST_F(RatePanelTest, AnyStarsThankThePlayerForGoodAndOnlyFiveOpenTheRatingPage) {
  for (const int stars : {4, 5}) {
    SCOPED_TRACE(stars);
    // The pass before saved isRate as true; without this reset the second pass could not show that
    // its own tap sets it.
    SaveData::Instance().isRate = false;
    ASSERT_NE(ShowRate(false), nullptr);
    ASSERT_TRUE(Tap("RatePanel/bg/rateNode/stars/Button" + std::to_string(stars)));
    EXPECT_TRUE(Shown(UIType::TIP));
    EXPECT_EQ(TipText(), "Thank you!");
    StepSeconds(0.4);
    EXPECT_FALSE(Shown(UIType::RATE));
    EXPECT_TRUE(Reloaded().isRate);
    if (stars == 4) {
      EXPECT_TRUE(OpenedUrls(1, 300).empty());
    } else {
      EXPECT_EQ(OpenedUrls(1), std::vector<std::string>{PlatformTool::StoreLink(GameConfig::packName)});
    }
    // Otherwise the tip of the four-star pass could still be up and satisfy the check for the
    // five-star one.
    StepSeconds(1.5);  // the tip goes
  }
}

TEST_F(RatePanelTest, TheBackKeyClosesBothFormsAndThePromptRemembersWhen) {
  for (const bool exitForm : {false, true}) {
    SCOPED_TRACE(exitForm ? "exit dialog" : "prompt");
    ASSERT_NE(ShowRate(exitForm), nullptr);
    // Cleared after the showing, so that a later date can come only from the closing.
    SaveData::Instance().rateDate = DateTime::Min();
    Key("Escape");
    StepSeconds(0.4);
    EXPECT_FALSE(Shown(UIType::RATE));
    EXPECT_TRUE(manager->PanelStack().empty());
    // The prompt must leave a date and the exit form must leave Min. In the second pass the store
    // still holds the date of the first, so reading Min back also means that the state was written
    // again.
    EXPECT_EQ(Reloaded().rateDate != DateTime::Min(), !exitForm);
    EXPECT_FALSE(Reloaded().isRate);
  }
}

TEST_F(RatePanelTest, ThePostponeChoiceAppearsAfterThreeSecondsAndRemembersWhen) {
  RatePanel* rate = ShowRate(false);  // 0.4 s
  ASSERT_NE(rate, nullptr);
  // 0.4 + 2.4 = 2.8 s, just short of the three seconds; 0.3 s more make 3.1 s.
  StepSeconds(2.4);
  EXPECT_FALSE(Active(rate->notText));
  StepSeconds(0.3);
  ASSERT_TRUE(Active(rate->notText));
  SaveData::Instance().rateDate = DateTime::Min();
  ASSERT_TRUE(Tap("RatePanel/bg/notText"));
  StepSeconds(0.4);
  EXPECT_FALSE(Shown(UIType::RATE));
  const SaveData saved = Reloaded();
  EXPECT_NE(saved.rateDate, DateTime::Min());
  EXPECT_FALSE(saved.isRate);
}

TEST_F(RatePanelTest, TheExitDialogOffersRatingUntilRatedAndAlwaysItsQuitButton) {
  // The unrated pass comes first and is closed by Escape. The rated one stays open, so that its
  // quit button can be tapped after the loop.
  for (const bool rated : {false, true}) {
    SCOPED_TRACE(rated ? "rated" : "not rated");
    SaveData::Instance().isRate = rated;
    RatePanel* rate = ShowRate(true);
    ASSERT_NE(rate, nullptr);
    EXPECT_FALSE(Active(rate->rateNode));
    EXPECT_EQ(Active(rate->adExitNode), !rated);
    EXPECT_TRUE(Active(rate->closeBtn));
    engine::Transform* promo = rate->transform()->Find("bg/adNode/promo1");
    EXPECT_EQ(promo && promo->gameObject()->activeInHierarchy(), rated);
    engine::Transform* quit = rate->transform()->Find("bg/adNode/quit/exitBtn");
    EXPECT_TRUE(quit && quit->gameObject()->activeInHierarchy());
    if (!rated) {
      Key("Escape");
      StepSeconds(0.4);
    }
  }
  // Neither showing the dialog nor leaving it by Escape may ask to quit; this must hold before the
  // tap for the last check to mean anything.
  ASSERT_FALSE(engine::Engine::quitRequested());
  ASSERT_TRUE(Tap("RatePanel/bg/adNode/quit/exitBtn"));
  EXPECT_TRUE(engine::Engine::quitRequested());
}

TEST_F(RatePanelTest, TheStarsLightUpOneByOneAndGoDarkTogether) {
  RatePanel* rate = ShowRate(false);
  ASSERT_NE(rate, nullptr);
  auto scales = [&] {
    std::vector<float> s;
    // A missing star reads as 0, which matches neither the dark size 1.0 nor the lit size 1.2, so
    // it fails the checks.
    for (const auto& star : rate->starsBtn) s.push_back(star ? star->transform()->localScale.x : 0.0f);
    return s;
  };
  // From the showing: star i is up from 0.6 + 0.1 i s; all are down again by 1.38 s.
  StepSeconds(0.25);  // 0.65 s
  // At 0.65 s star 0 is up (from 0.6 s), while star 4 waits until 0.6 + 0.4 = 1.0 s.
  EXPECT_FLOAT_EQ(scales()[0], 1.2f);
  EXPECT_FLOAT_EQ(scales()[4], 1.0f);
  StepSeconds(0.4);  // 1.05 s
  for (float s : scales()) EXPECT_FLOAT_EQ(s, 1.2f);
  StepSeconds(0.4);  // 1.45 s
  for (float s : scales()) EXPECT_FLOAT_EQ(s, 1.0f);
}

}  // namespace
}  // namespace game::test
