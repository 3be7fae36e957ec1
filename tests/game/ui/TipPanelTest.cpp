// The tip of the built panels: it stays its time, and a new message starts that time again.
#include <gtest/gtest.h>

#include "game/ui/TipPanel.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

using TipPanelTest = PanelTest;

TEST_F(TipPanelTest, ANewMessageWhileShownStartsItsTimeAgain) {
  manager->ShowTip("first", 1.5f, false);
  StepSeconds(1.0);
  manager->ShowTip("second", 1.5f, false);
  StepSeconds(1.0);  // 2 s after the first message: the second still has half a second
  EXPECT_TRUE(Shown(UIType::TIP));
  auto* tip = dynamic_cast<TipPanel*>(manager->PanelDict().at(UIType::TIP).Get());
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->isHide);
  const engine::Text* text = tip->tipText.Get();
  EXPECT_EQ(text ? text->text() : "", "second");
  StepSeconds(0.6);
  EXPECT_TRUE(tip->isHide);
  StepSeconds(0.5);  // its hide animation
  EXPECT_FALSE(Shown(UIType::TIP));
}

}  // namespace
}  // namespace game::test
