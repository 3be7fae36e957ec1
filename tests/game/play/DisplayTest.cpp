// The in-game display: judgements into score, combo and health, the remaining time and the end of
// a run, progress and stars, the results record, and the health of songs that cannot be lost.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/render/SpriteCache.h"
#include "engine/ui/CanvasGroup.h"
#include "game/content/DataManager.h"
#include "tests/game/play/DisplayFixture.h"

namespace game {
namespace {

using displaytest::HudScreen;

// Hits are posted one by one and the display is read at chosen combos. The label and leading
// digits are hidden through alpha, while the sprites are set even for hidden digits: combo 2 shows
// one digit, yet all three images hold "002".
TEST(Display, ComboDigitsShowFromTheSecondHitAndKeepTheLastThreeDigits) {
  HudScreen hud;
  struct Case {
    int combo;
    bool label, units, tens, hundreds;
    const char* digits;  // hundreds, tens, units
  };
  // Combos must ascend, because the loop below only adds hits up to each case's value and cannot
  // go back. 1234 checks that the thousands are dropped, leaving "234".
  const Case cases[] = {
      {1, false, false, false, false, "001"},
      {2, true, true, false, false, "002"},
      {10, true, true, true, false, "010"},
      {1234, true, true, true, true, "234"},
  };
  int combo = 0;
  for (const Case& c : cases) {
    while (combo < c.combo) {
      hud.Post(GameSceneEvent::NotePerfect);
      ++combo;
    }
    SCOPED_TRACE(testing::Message() << "combo " << c.combo);
    ASSERT_EQ(GameDataUI::Combo_num, c.combo);
    // Listed hundreds first, so that index i matches the character order of `digits`: Num_2 is the
    // hundreds image and Num_0 the units.
    const engine::Image* images[] = {hud.display->Num_2.Get(), hud.display->Num_1.Get(), hud.display->Num_0.Get()};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(images[i]->sprite, engine::SpriteCache::GetSprite(std::string("Font/num") + c.digits[i])) << "digit " << i;
    EXPECT_EQ(displaytest::Get(hud.display->ComboImg)->color.a, c.label ? 1.0f : 0.0f);
    EXPECT_EQ(images[2]->color.a, c.units ? 1.0f : 0.0f);
    EXPECT_EQ(images[1]->color.a, c.tens ? 1.0f : 0.0f);
    EXPECT_EQ(images[0]->color.a, c.hundreds ? 1.0f : 0.0f);
  }
  // A miss sets the counter back to 0 and hides the label at once, without a frame in between.
  hud.Post(GameSceneEvent::NoteMiss);
  EXPECT_EQ(GameDataUI::Combo_num, 0);
  EXPECT_EQ(displaytest::Get(hud.display->ComboImg)->color.a, 0.0f);
}

TEST(Display, JudgementsScoreAndTheScoreCountsUpInHalfASecond) {
  HudScreen hud;
  hud.Post(GameSceneEvent::NotePerfect);
  hud.Post(GameSceneEvent::NoteCool);
  hud.Post(GameSceneEvent::NotePerfect);
  // A perfect is worth 200 and a cool 100, so 200 + 100 + 200 = 500. The sum is complete as soon
  // as the posts return; only the text lags behind. Cools are counted in Good_num.
  EXPECT_EQ(hud.display->Score_Sum, 500);
  EXPECT_EQ(hud.display->Perfect_num, 2);
  EXPECT_EQ(hud.display->Good_num, 1);
  hud.driver.RunFor(0.2);
  const int midway = std::stoi(hud.TextOf(GameDataUI::kScoreTextPath));
  EXPECT_GT(midway, 300);  // the last count-up runs from 300 to 500
  EXPECT_LT(midway, 500);
  // 0.2 + 0.4 = 0.6 s in total, past the half second of the count-up, so the text must have landed
  // on the exact sum.
  hud.driver.RunFor(0.4);
  EXPECT_EQ(hud.TextOf(GameDataUI::kScoreTextPath), "500");
}

TEST(Display, AMissWithinASecondOfACostlyMissCostsNothing) {
  HudScreen hud;
  hud.ToGame("1002");
  ASSERT_EQ(GameDataUI::NowHp_Value, 3);
  hud.Post(GameSceneEvent::NoteMiss);
  EXPECT_EQ(GameDataUI::NowHp_Value, 2);
  hud.driver.RunFor(0.5);
  hud.Post(GameSceneEvent::NoteMiss);  // inside the grace: free, and the grace is not extended
  EXPECT_EQ(GameDataUI::NowHp_Value, 2);
  // The third miss comes 0.5 + 0.7 = 1.2 s after the costly one but only 0.7 s after the free one.
  // If the free miss restarted the grace, health would stay at 2 here.
  hud.driver.RunFor(0.7);
  hud.Post(GameSceneEvent::NoteMiss);  // 1.2 s after the first
  EXPECT_EQ(GameDataUI::NowHp_Value, 1);
  // The free miss still counts as bad: three misses are recorded for two points of health.
  EXPECT_EQ(hud.display->Bad_num, 3);
  hud.driver.Step();
  EXPECT_EQ(hud.TextOf(GameDataUI::kHpTextPath), "1/3");
  EXPECT_EQ(hud.revives, 0);
}

TEST(Display, HealthGoneOffersOneReviveAndARevivedRunCanBeLostAgain) {
  HudScreen hud;
  // Static so that the captureless lambda can reach it, and set to 0 separately because a static
  // keeps its value when the test is repeated in one process.
  static int revivesUsed = 0;
  revivesUsed = 0;
  GameDataUI::ReviveUsed = [] { ++revivesUsed; };
  hud.ToGame("1002");
  // Misses 1.1 s apart fall outside the one-second grace, so each costs a point: 3, 2, 1, 0.
  for (int i = 0; i < 3; ++i) {
    hud.Post(GameSceneEvent::NoteMiss);
    hud.driver.RunFor(1.1);
  }
  EXPECT_EQ(GameDataUI::NowHp_Value, 0);
  EXPECT_EQ(hud.revives, 1);  // once, although nothing here clears IsPlay
  hud.driver.RunFor(1.0);
  EXPECT_EQ(hud.revives, 1);

  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::ReviveSuccess, nullptr);
  // The checks at 0.4 s and 0.6 s bracket the half-second delay. Health comes back to the full 3,
  // not to a single point.
  hud.driver.RunFor(0.4);
  EXPECT_EQ(GameDataUI::NowHp_Value, 0);  // the revive lands half a second later
  hud.driver.RunFor(0.2);
  EXPECT_EQ(GameDataUI::NowHp_Value, 3);
  EXPECT_EQ(revivesUsed, 1);
  EXPECT_TRUE(RunState::IsPlay);
  // The same three misses empty the restored health and bring a second offer, hence 2 in total.
  // Losing all health only posts Revive; it does not post OverGame by itself.
  for (int i = 0; i < 3; ++i) {
    hud.Post(GameSceneEvent::NoteMiss);
    hud.driver.RunFor(1.1);
  }
  EXPECT_EQ(hud.revives, 2);
  EXPECT_EQ(hud.overGames, 0);
}

// The expected texts fit a length cut to 125 whole seconds. At 64.5 s, 125 - 64.5 = 60.5 shows
// "01:00", whereas the uncut 125.7 would leave 61.2 and show "01:01". The run ends once less than
// one whole second is left.
TEST(Display, TheClipOf125Point7SecondsEndsAfter124SecondsWithTheResultsASecondLater) {
  HudScreen hud(125.7);
  hud.ToGame("1002");
  hud.At(0);
  EXPECT_EQ(hud.TextOf(GameDataUI::kTimeTextPath), "02:05");
  hud.At(64.5);
  EXPECT_EQ(hud.TextOf(GameDataUI::kTimeTextPath), "01:00");
  hud.At(124.0);
  EXPECT_EQ(hud.TextOf(GameDataUI::kTimeTextPath), "00:01");
  EXPECT_FALSE(GameDataUI::GameEnd);
  // 125 - 124.02 = 0.98, which truncates to 0; at 124.0 exactly one second was left and the run
  // went on.
  hud.At(124.02);
  EXPECT_TRUE(GameDataUI::GameEnd);
  EXPECT_TRUE(GameDataUI::NormalEnd);
  EXPECT_EQ(hud.TextOf(GameDataUI::kTimeTextPath), "00:00");
  // GameEnd is set at once but OverGame is posted a second later; 0.9 s and 1.1 s bracket that
  // delay.
  hud.driver.RunFor(0.9);
  EXPECT_EQ(hud.overGames, 0);
  hud.driver.RunFor(0.2);
  EXPECT_EQ(hud.overGames, 1);
  EXPECT_EQ(hud.record.Gold_num, GameConfig::Gold);
  // The run's reset clears GameEnd while the clip still stands at its end: no second results.
  GameDataUI::GameEnd = false;
  hud.driver.RunFor(2.0);
  EXPECT_EQ(hud.overGames, 1);
}

TEST(Display, ProgressMarksStarsAndTheResultsRecordPaysForANormalEnd) {
  DataManager::SongDataList[1002] = std::make_shared<SongData>();
  DataManager::SongDataList[1002]->SongName = "daybreak";
  struct Case {
    double at;
    int stars;
    bool v1, v2, v3;
  };
  // The clip lasts 100 s, so the times read as percentages and 50 s fills the bar to 0.5. The
  // cases lie between the star thresholds, not on them, and each star switches one mark.
  const Case cases[] = {{20, 0, false, false, false}, {50, 1, true, false, false}, {70, 2, true, true, false},
                        {99, 3, true, true, true}};
  HudScreen hud(100);
  GameDataUI::ChangeHead(1002);
  hud.ToGame("1002");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << " s");
    hud.At(c.at);
    EXPECT_EQ(hud.display->stars, c.stars);
    EXPECT_NEAR(displaytest::Get(hud.display->SongValue)->fillAmount, c.at / 100, 1e-4);
    const bool marked[] = {c.v1, c.v2, c.v3};
    // Each mark has two children of which exactly one is active, so both are checked.
    for (int i = 0; i < 3; ++i) {
      engine::Transform* mark = displaytest::Get(hud.display->V[static_cast<std::size_t>(i)])->transform();
      EXPECT_EQ(displaytest::Must(mark->Find("complete"))->gameObject()->activeSelf(), marked[i]) << "V" << i + 1;
      EXPECT_EQ(displaytest::Must(mark->Find("incomplete"))->gameObject()->activeSelf(), !marked[i]) << "V" << i + 1;
    }
  }
  hud.Post(GameSceneEvent::NotePerfect);
  // Set by hand, because at 99 s the clock has not yet ended the run. Coins depend on this flag as
  // well as on the song.
  GameDataUI::NormalEnd = true;
  hud.display->OverGameBtn();
  hud.display->OverGameBtn();  // a second call in the same run posts nothing
  EXPECT_EQ(hud.overGames, 1);
  EXPECT_TRUE(GameDataUI::GameEnd);
  EXPECT_EQ(hud.record.Score_num, 200);
  EXPECT_EQ(hud.record.Perfect_num, 1);
  EXPECT_EQ(hud.record.stars, 3);
  EXPECT_EQ(hud.record.Gold_num, 30);
  EXPECT_EQ(hud.record.Songname, "daybreak");
}

// 99 s would earn three stars in another song. NormalEnd is set so that the zero coins come from
// the tutorial itself and not from an unfinished run.
TEST(Display, TheTutorialEarnsNoStarsAndPaysNoCoins) {
  HudScreen hud(100);
  GameDataUI::ChangeHead(1001);
  hud.ToGame("1001");
  EXPECT_TRUE(displaytest::Get(hud.display->skipobj)->activeSelf());
  hud.At(99);
  EXPECT_EQ(hud.display->stars, 0);
  GameDataUI::NormalEnd = true;
  hud.display->OverGameBtn();
  EXPECT_EQ(hud.record.Songname, "tutorial");
  EXPECT_EQ(hud.record.Gold_num, 0);
  EXPECT_EQ(hud.record.stars, 0);
}

// Stars come from progress alone, so 80 s keeps its two. Coins need NormalEnd, which nothing sets
// here.
TEST(Display, ARunEndedWithoutPlayingTheSongToItsEndPaysNoCoins) {
  HudScreen hud(100);
  hud.ToGame("1002");
  hud.At(80);
  hud.display->OverGameBtn();  // the revive panel's refusal
  EXPECT_EQ(hud.record.stars, 2);
  EXPECT_EQ(hud.record.Gold_num, 0);
}

TEST(Display, ASongAgainstMateHasInfiniteHealthAndIsNeverLost) {
  // The song's entry with Player2 "mate" has to be in the list before ChangeHead and ToGame select
  // the song.
  DataManager::SongDataList[1050] = std::make_shared<SongData>();
  DataManager::SongDataList[1050]->Player2 = "mate";
  HudScreen hud;
  GameDataUI::ChangeHead(1050);
  hud.ToGame("1050");
  EXPECT_TRUE(GameDataUI::isspecial);
  EXPECT_EQ(hud.TextOf(GameDataUI::kHpTextPath), "∞");
  EXPECT_FALSE(displaytest::Must(hud.display->transform()->Find("Hp"))->gameObject()->activeSelf());
  // Six misses are twice the saved health of 3, spaced beyond the grace so that it cannot be what
  // spares the run.
  for (int i = 0; i < 6; ++i) {
    hud.Post(GameSceneEvent::NoteMiss);
    hud.driver.RunFor(1.1);
  }
  EXPECT_EQ(hud.TextOf(GameDataUI::kHpTextPath), "∞");
  EXPECT_EQ(hud.revives, 0);
  EXPECT_EQ(hud.overGames, 0);
}

TEST(Display, DevelopmentKeysEndARunOnlyBehindTheDeveloperSwitch) {
  HudScreen hud;
  hud.ToGame("1002");
  engine::Input::InjectKeyPress("F4");
  hud.driver.Step();
  EXPECT_EQ(hud.overGames, 0);
  GameDataUI::DevKeys = true;
  // With the switch on, one frame is enough: the results do not wait the second that a clock end
  // takes. They carry three stars and 30 coins although the song clock was never moved.
  engine::Input::InjectKeyPress("F4");
  hud.driver.Step();
  EXPECT_EQ(hud.overGames, 1);
  EXPECT_EQ(hud.record.stars, 3);
  EXPECT_EQ(hud.record.Gold_num, 30);
}

TEST(Display, PauseLooksFollowPauseAndResume) {
  HudScreen hud;
  static int opened = 0;
  opened = 0;
  GameDataUI::OpenPausePanel = [] { ++opened; };
  hud.display->PauseGameBtn();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(displaytest::Get(hud.display->PauseOff)->activeSelf());
  EXPECT_FALSE(displaytest::Get(hud.display->PauseOn)->activeSelf());
  // Resuming arrives as a bus event, not through the button, and swaps the two looks back.
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameResume, nullptr);
  EXPECT_FALSE(displaytest::Get(hud.display->PauseOff)->activeSelf());
  EXPECT_TRUE(displaytest::Get(hud.display->PauseOn)->activeSelf());
}

TEST(Display, ScriptedEffectsFadeTheHudAndFlashTheMask) {
  HudScreen hud;
  auto* group = displaytest::Must(hud.display->gameObject()->GetComponent<engine::CanvasGroup>());
  engine::Image* mask = displaytest::Get(hud.display->Mask);
  EventManager<GameSceneEvent, float>::PostNotification(GameSceneEvent::HudFade, nullptr, 0.0f);
  hud.driver.RunFor(0.75);
  EXPECT_NEAR(group->alpha, 0, 1e-4);

  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::ReactorBeep, nullptr);
  float peak = 0;
  // The flash rises and falls within these 15 frames, so the peak has to be sampled each frame;
  // the final alpha alone would look as if nothing had happened.
  for (int frame = 0; frame < 15; ++frame) {  // a quarter of a second
    hud.driver.Step();
    peak = std::max(peak, mask->color.a);
  }
  EXPECT_NEAR(peak, 0.4f, 0.01f);
  EXPECT_NEAR(mask->color.a, 0, 1e-4);

  EventManager<GameSceneEvent, float>::PostNotification(GameSceneEvent::RedToBlack, nullptr, 0.0f);
  hud.driver.RunFor(0.12);
  EXPECT_GT(mask->color.r, 0.9f);
  EXPECT_GT(mask->color.a, 0.9f);  // the screen turns red, whatever the mask showed before
  // Red drains to 0 while alpha stays at 1, so the mask ends as opaque black instead of fading
  // away.
  hud.driver.RunFor(2.1);
  EXPECT_NEAR(mask->color.r, 0, 1e-4);
  EXPECT_NEAR(mask->color.a, 1, 1e-4);
}

}  // namespace
}  // namespace game
