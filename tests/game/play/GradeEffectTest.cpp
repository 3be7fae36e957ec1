// Grade pop-ups: which picture a judgement shows and how long it stays.
#include <gtest/gtest.h>

#include "engine/render/SpriteCache.h"
#include "game/play/GradeEffect.h"
#include "tests/game/play/DisplayFixture.h"

namespace game {
namespace {

using displaytest::HudScreen;

// The loop reaches combo 28, the last white count, so the next judgement is the first to turn
// yellow and wake the burst.
TEST(GradePopup, YellowPicturesFromCombo29AndMissesAlwaysWhite) {
  HudScreen hud;
  engine::GameObject* popup = displaytest::Must(displaytest::Must(hud.display->transform()->Find("Grade"))->gameObject());
  auto* image = displaytest::Must(popup->GetComponent<engine::Image>());
  engine::GameObject* burst = displaytest::Must(displaytest::Must(popup->transform()->Find("pars"))->gameObject());
  const auto picture = [](const char* colour, const char* grade) {
    return engine::SpriteCache::GetSprite(std::string("Game/Grade/") + colour + "/" + grade);
  };
  for (int i = 0; i < 28; ++i) hud.Post(GameSceneEvent::NotePerfect);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(image->sprite, picture("white", "perfect"));  // combo 28
  EXPECT_FALSE(burst->activeSelf());
  // The 29th judgement in a row. A Cool shows the picture named "good", so colour and grade are
  // checked together here.
  hud.Post(GameSceneEvent::NoteCool);
  EXPECT_EQ(image->sprite, picture("yellow", "good"));  // combo 29
  EXPECT_TRUE(burst->activeSelf());
  hud.Post(GameSceneEvent::NotePerfect);
  EXPECT_EQ(image->sprite, picture("yellow", "perfect"));
  // Posted straight after yellow pictures, so white here comes from the miss itself and not from a
  // streak that was still short.
  hud.Post(GameSceneEvent::NoteMiss);
  EXPECT_EQ(image->sprite, picture("white", "miss"));
}

TEST(GradePopup, ShowsForHalfASecondAndANewJudgementRestartsIt) {
  HudScreen hud;
  engine::GameObject* popup = displaytest::Must(displaytest::Must(hud.display->transform()->Find("Grade"))->gameObject());
  auto* image = displaytest::Must(popup->GetComponent<engine::Image>());
  hud.Post(GameSceneEvent::NoteCool);
  hud.driver.RunFor(0.15);
  EXPECT_FLOAT_EQ(image->color.a, 1);  // held opaque first
  hud.driver.RunFor(0.2);
  EXPECT_LT(image->color.a, 1);  // fading
  EXPECT_TRUE(popup->activeSelf());
  // Comes 0.35 s after the first judgement, in mid-fade, and must bring the alpha back to 1 at
  // once.
  hud.Post(GameSceneEvent::NotePerfect);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  // Now 0.8 s after the first judgement but 0.45 s after the second: the pop-up is still up only
  // because its timer restarted.
  hud.driver.RunFor(0.45);
  EXPECT_TRUE(popup->activeSelf());
  // 0.55 s after the second judgement, just past the half second.
  hud.driver.RunFor(0.1);
  EXPECT_FALSE(popup->activeSelf());
}

}  // namespace
}  // namespace game
