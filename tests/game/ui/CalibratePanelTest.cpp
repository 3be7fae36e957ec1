// The latency calibration panel: − and + step the offset within ±200 and run when held, the line
// falls every 2 s with every fourth fall blue and the beat restarted with it, a tap leaves its marker and,
// after enough taps, a proposal to accept, and closing saves and gives the menu music back.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/services/AudioManager.h"
#include "game/ui/CalibratePanel.h"
#include "tests/game/ui/PanelFixture.h"

namespace game::test {
namespace {

class Calibrate : public PanelTest {
 protected:
  Calibrate() { engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>(); }

  CalibratePanel* Open() {
    auto* panel = dynamic_cast<CalibratePanel*>(manager->ShowPanel(UIType::CALIBRATE, true));
    EXPECT_NE(panel, nullptr);
    StepSeconds(0.4);
    return panel;
  }
  static int& Value() { return SaveData::Instance().caliBrateValue; }

  /// Presses (or lifts) the pointer on the panel's part at `path`, then runs a frame.
  void Press(const char* path) { Pointer(path, true); }
  void Release(const char* path) { Pointer(path, false); }

  static engine::AudioSource* Sound(std::string_view name) {
    const auto found = AudioManager::Instance->audioDict.find(name);
    return found == AudioManager::Instance->audioDict.end() ? nullptr : found->second;
  }
  static float Y(const engine::RectTransform* rect) { return rect ? rect->anchoredPosition().y : 1e9f; }
  static std::string TextOf(const engine::Weak<engine::Text>& text) { return text ? text.Get()->text() : "(none)"; }
  static float AlphaOf(const engine::Weak<engine::CanvasGroup>& group) { return group ? group.Get()->alpha : -1; }

 private:
  void Pointer(const char* path, bool down) {
    engine::GameObject* object = engine::GameObject::Find(std::string("UICanvas/CalibratePanel/") + path);
    ASSERT_NE(object, nullptr) << path;
    const engine::Vec2 at = object->GetComponent<engine::RectTransform>()->screenCenter();
    if (down) engine::Input::InjectPointerDown(engine::Input::kMousePointerId, at);
    else engine::Input::InjectPointerUp(engine::Input::kMousePointerId, at);
    Step();
  }
};

TEST_F(Calibrate, APressStepsOnceWithinTheRangeAndTheTextAndBarCountToIt) {
  CalibratePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  struct Case {
    int from;
    const char* button;
    int to;
  };
  for (const Case c : {Case{200, CalibratePanel::kPlusPath, 200}, Case{195, CalibratePanel::kPlusPath, 196},
                       Case{-199, CalibratePanel::kMinusPath, -200}, Case{-200, CalibratePanel::kMinusPath, -200},
                       Case{-200, CalibratePanel::kPlusPath, -199}, Case{40, CalibratePanel::kMinusPath, 39}}) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.button);
    Value() = c.from;
    Press(c.button);
    Release(c.button);
    EXPECT_EQ(Value(), c.to);
    StepSeconds(1.0);  // a short press does not run on
    EXPECT_EQ(Value(), c.to);
    EXPECT_EQ(TextOf(panel->valueTxt), std::to_string(c.to));
    EXPECT_FLOAT_EQ(Y(panel->bar.Get()), CalibratePanel::BarY(c.to));
  }
}

TEST_F(Calibrate, HoldingPlusFrom195RunsTwoAFrameAfterHalfASecondUpTo200) {
  CalibratePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  Value() = 195;
  Press(CalibratePanel::kPlusPath);
  EXPECT_EQ(Value(), 196);
  int heldFrames = 1;
  while (Value() == 196 && heldFrames < 60) {
    Step();
    ++heldFrames;
  }
  EXPECT_GE(heldFrames, 30);  // half a second of 60-a-second frames
  EXPECT_EQ(Value(), 198);
  EXPECT_EQ(TextOf(panel->valueTxt), "198");  // at once, no counting
  EXPECT_FLOAT_EQ(Y(panel->bar.Get()), CalibratePanel::BarY(198));
  Step();
  EXPECT_EQ(Value(), 200);
  Step(3);
  EXPECT_EQ(Value(), 200);
  Release(CalibratePanel::kPlusPath);
  EXPECT_FALSE(panel->isLongTouch);

  // Held − runs down and stops where it is let go.
  Press(CalibratePanel::kMinusPath);
  StepSeconds(0.6);
  Release(CalibratePanel::kMinusPath);
  const int held = Value();
  EXPECT_LT(held, 199);
  StepSeconds(0.5);
  EXPECT_EQ(Value(), held);
  EXPECT_EQ(TextOf(panel->valueTxt), std::to_string(held));
}

TEST_F(Calibrate, TheLineFallsEveryTwoSecondsAndEveryFourthFallIsBlueWithTheBeatRestarted) {
  CalibratePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  const engine::RectTransform* line = panel->line1RcTrans.Get();
  const engine::Image* image = panel->lineImg.Get();
  ASSERT_NE(line, nullptr);
  ASSERT_NE(image, nullptr);
  engine::AudioSource* beat = Sound("soundTest");
  ASSERT_NE(beat, nullptr);
  EXPECT_TRUE(beat->isPlaying());
  EXPECT_TRUE(beat->loop());
  // The panel has been up 0.4 s; look at each fall half-way down. The line turns blue at the
  // restart after four falls, so the first blue one is the fifth (8 s on, where the 8-s beat
  // loops), and the sound starts again with it: put it off its place during the second fall.
  StepSeconds(0.6);
  for (int fall = 1; fall <= 9; ++fall) {
    SCOPED_TRACE(fall);
    EXPECT_NEAR(Y(line), 0, 4);
    EXPECT_EQ(image->color, fall == 5 || fall == 9 ? CalibratePanel::kBlue : engine::Color::White());
    if (fall == 2) beat->SetTime(4.25);
    if (fall == 5) {
      EXPECT_NEAR(beat->time(), 1.0, 0.05);
    }
    StepSeconds(1.0);
    EXPECT_LT(Y(line), -180);  // near the bottom
    StepSeconds(1.0);
  }
}

TEST_F(Calibrate, ATapLeavesTheMarkerAndEightTapsProposeTheOffsetToAccept) {
  CalibratePanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  engine::AudioSource* beat = Sound("soundTest");
  ASSERT_NE(beat, nullptr);
  engine::GameObject* accept = panel->acceptBtn.Get();
  ASSERT_NE(accept, nullptr);
  EXPECT_FALSE(accept->activeSelf());
  EXPECT_EQ(TextOf(panel->proposalTxt), "Tap on the beat: 0 of 8");

  // Eight taps, each on the first frame at least 60 ms after a beat.
  for (int tap = 0; tap < 8; ++tap) {
    const auto late = [&] {
      const double t = beat->time();
      return t - static_cast<int>(t / 0.5) * 0.5;
    };
    while (late() < 0.06 || late() > 0.08) Step();
    Press(CalibratePanel::kTapAreaPath);
    Release(CalibratePanel::kTapAreaPath);
    if (tap == 0) {
      EXPECT_FLOAT_EQ(AlphaOf(panel->greenLineGroup), 1);
      StepSeconds(1.2);
      EXPECT_GT(AlphaOf(panel->greenLineGroup), 0);
      EXPECT_LT(AlphaOf(panel->greenLineGroup), 1);
      StepSeconds(0.4);
      EXPECT_FLOAT_EQ(AlphaOf(panel->greenLineGroup), 0);
    }
  }
  ASSERT_TRUE(panel->taps.HasProposal());
  EXPECT_GE(panel->taps.Proposal(), 60);
  EXPECT_LE(panel->taps.Proposal(), 80 + 17);  // the tap is read on the frame after the press
  EXPECT_TRUE(accept->activeSelf());
  EXPECT_EQ(TextOf(panel->proposalTxt), "Your taps say " + std::to_string(panel->taps.Proposal()) + " ms");

  Value() = 0;
  ASSERT_TRUE(Tap("CalibratePanel/" + std::string(CalibratePanel::kAcceptPath)));
  StepSeconds(0.6);
  EXPECT_EQ(Value(), panel->taps.Proposal());
  EXPECT_EQ(TextOf(panel->valueTxt), std::to_string(Value()));

  ASSERT_TRUE(Tap("CalibratePanel/" + std::string(CalibratePanel::kResetPath)));
  EXPECT_EQ(Value(), 0);
  EXPECT_EQ(TextOf(panel->valueTxt), "0");
}

TEST_F(Calibrate, ClosingSavesTheValueStopsTheBeatAndAsksForTheMenuMusic) {
  for (const bool music : {true, false}) {
    SCOPED_TRACE(music);
    SaveData::Instance().musicSwitch = music;
    AudioManager::Instance->PlayBGM();
    CalibratePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(AudioManager::Instance->BGM && AudioManager::Instance->BGM->isPlaying());
    Value() = music ? 57 : -3;
    ASSERT_TRUE(Tap("CalibratePanel/bg/closeBtn"));
    StepSeconds(0.5);
    EXPECT_FALSE(Shown(UIType::CALIBRATE));
    const engine::AudioSource* beat = Sound("soundTest");
    ASSERT_NE(beat, nullptr);
    EXPECT_FALSE(beat->isPlaying());
    ASSERT_NE(AudioManager::Instance->BGM, nullptr);
    EXPECT_EQ(AudioManager::Instance->BGM->isPlaying(), music);

    Value() = 0;
    DataManager::LoadGameDataFromJson();
    EXPECT_EQ(Value(), music ? 57 : -3);
  }
}

}  // namespace
}  // namespace game::test
