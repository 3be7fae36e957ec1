// The small built panels: each closes by its button and by the back key, the network panel's dots
// count down every half second, and the frame-rate overlay measures the frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "game/ui/CheckNetPanel.h"
#include "game/ui/ShowFPS.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

using SmallPanels = PanelTest;

TEST_F(SmallPanels, EachClosesByItsButtonAndByTheBackKey) {
  struct Case {
    UIType type;
    const char* button;
  };
  for (const Case c : {Case{UIType::SETTING, "bg/closeBtn"}, Case{UIType::CALIBRATE, "bg/closeBtn"},
                       Case{UIType::SKIN, "bg/closeBtn"}, Case{UIType::COINSHOP, "bg/closeBtn"},
                       Case{UIType::HPSHOP, "bg/closeBtn"}, Case{UIType::MOREGAME, "bg/closeBtn"},
                       Case{UIType::OffNetPanel, "bg/okBtn"}}) {
    SCOPED_TRACE(UIName(c.type));
    ASSERT_NE(manager->ShowPanel(c.type, true), nullptr);
    StepSeconds(0.4);
    ASSERT_TRUE(Tap(std::string(UIName(c.type)) + "/" + c.button));
    StepSeconds(0.4);
    EXPECT_FALSE(Shown(c.type));
    EXPECT_TRUE(manager->PanelStack().empty());

    manager->ShowPanel(c.type, true);
    StepSeconds(0.4);
    Key("Escape");
    StepSeconds(0.4);
    EXPECT_FALSE(Shown(c.type));
    EXPECT_TRUE(manager->PanelStack().empty());
  }
}

TEST_F(SmallPanels, TheNetworkPanelsDotsCountDownEveryHalfSecond) {
  auto* panel = dynamic_cast<CheckNetPanel*>(manager->ShowPanel(UIType::CHECKNET, true));
  ASSERT_NE(panel, nullptr);
  const engine::Text* text = panel->connectingText.Get();
  ASSERT_NE(text, nullptr);
  const std::string first = text->text();
  Step(27);  // 0.45 s at 60 frames a second
  EXPECT_EQ(text->text(), first);
  for (const char* expected : {"Network Connecting....", "Network Connecting...", "Network Connecting..",
                               "Network Connecting.", "Network Connecting...."}) {
    Step(30);  // 0.95, 1.45, 1.95, 2.45 (0.45 into the next round), 2.95 s
    EXPECT_EQ(text->text(), expected);
  }
  // The back key leaves it: it goes when the network is back.
  Key("Escape");
  EXPECT_TRUE(Shown(UIType::CHECKNET));
}

TEST_F(SmallPanels, TheFrameRateOverlayComesWithItsSettingAndShowsTheFramesOfTheLastTwoSeconds) {
  EXPECT_EQ(engine::GameObject::Find("ShowFPS"), nullptr);  // off by default
  Set("show_fps=true");
  engine::Object::DestroyImmediate(manager->gameObject());
  manager = UIManager::Create();
  engine::GameObject* made = engine::GameObject::Find("ShowFPS");
  ShowFPS* overlay = made ? made->GetComponent<ShowFPS>() : nullptr;
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(ShowFPS::Create(), overlay);
  driver.SetFrameStep(1.0 / 50);
  StepSeconds(2.1);
  const engine::Text* text = overlay->label.Get();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "FPS: 50.0");
}

}  // namespace
}  // namespace game::test
