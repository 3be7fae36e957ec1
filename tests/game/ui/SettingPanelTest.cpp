// The settings: each switch and slider is saved and shown again after a restart, the vibration
// sample, the sensitivity's text and the sights' gain, the calibration and rating rows, the
// tutorial replay, and the key rows (rebinding, refused keys, kept in bindings.json).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/Utility.h"
#include "game/flow/GameManager.h"
#include "game/flow/KeyBindings.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneIndex.h"
#include "game/play/SightControl.h"
#include "game/services/AudioManager.h"
#include "game/ui/SettingPanel.h"
#include "tests/game/ui/PanelFixture.h"
#include "tests/game/ui/PanelReads.h"

namespace game::test {
namespace {

// Works the settings panel through its rows, whose paths all start with this prefix. A test opens
// the panel, taps a row or moves a slider, and then looks at the row itself, at SaveData and at
// what the setting acts on: the vibrator's recorded calls, the music, the sights' gain or the key
// bindings. To prove that a value was stored, the state in memory is thrown away and loaded again.
constexpr const char* kRows = "SettingPanel/bg/scroll/Viewport/itemContent/";

// Provides a vibrator that records its calls and an audio manager, together with short ways to
// reach the parts of a row.
class SettingPanelTest : public PanelTest {
 protected:
  SettingPanelTest() {
    auto owned = std::make_unique<DesktopVibrator>();
    // Utility takes ownership in the next line, so the plain pointer has to be fetched before the
    // move; it is used only to read the recorded calls.
    vibrator = owned.get();
    Utility::SetBridge(std::move(owned));
    audio = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
  }

  SettingPanel* Open() {
    auto* panel = dynamic_cast<SettingPanel*>(manager->ShowPanel(UIType::SETTING, true));
    EXPECT_NE(panel, nullptr);
    // Lets the panel finish appearing before a test taps it.
    StepSeconds(0.5);
    return panel;
  }
  // A failed ASSERT returns from this helper only, and the calling test runs on.
  void Close() {
    ASSERT_TRUE(Tap("SettingPanel/bg/closeBtn"));
    StepSeconds(0.5);
    ASSERT_FALSE(Shown(UIType::SETTING));
  }
  /// A new start of the game: the saved state read from the store again.
  static void Restart() {
    // The reset comes first, so that nothing left in memory can pass for a stored value.
    SaveData::ResetClassState();
    DataManager::LoadGameDataFromJson();
  }
  static engine::Slider* SliderOf(const std::string& row) {
    return PanelPart<engine::Slider>(kRows + row + "/Slider");
  }
  // Exactly one of the two pictures may be active. Both or neither is reported as a failure, and
  // the state of the "on" picture is returned all the same.
  static bool SwitchOn(const std::string& row) {
    const bool on = ActiveAt(kRows + row + "/Button/on");
    EXPECT_NE(on, ActiveAt(kRows + row + "/Button/off")) << row << ": one look at a time";
    return on;
  }
  static std::string Cap(const std::string& row) { return TextAt(kRows + row + "/cap/txt"); }

  DesktopVibrator* vibrator = nullptr;
  AudioManager* audio = nullptr;
};

TEST_F(SettingPanelTest, EachSettingIsSavedAndShownAgainAfterARestart) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(SwitchOn("music"));
  EXPECT_TRUE(SwitchOn("sound"));
  ASSERT_NE(SliderOf("vibration"), nullptr);
  EXPECT_FLOAT_EQ(SliderOf("vibration")->value(), 0.5f);
  // The slider holds the raw value and the text shows it plus one: 0.3 gives 1.3.
  EXPECT_FLOAT_EQ(SliderOf("Sensitivity")->value(), 0.3f) << "a fresh store's sensitivity";
  EXPECT_EQ(TextAt(kRows + std::string("Sensitivity/value")), "1.3");
  // Showing the panel puts the stored strength on the slider, and this must not count as the
  // player moving it.
  EXPECT_TRUE(vibrator->calls().empty()) << "showing the panel vibrates nothing";

  // One side of the + has to be a std::string, because two character pointers cannot be added.
  ASSERT_TRUE(Tap(kRows + std::string("music/Button")));
  ASSERT_TRUE(Tap(kRows + std::string("sound/Button")));
  EXPECT_FALSE(SwitchOn("music"));
  EXPECT_FALSE(SwitchOn("sound"));
  SliderOf("vibration")->SetValue(0.42f);
  SliderOf("Sensitivity")->SetValue(0.75f);
  EXPECT_EQ(TextAt(kRows + std::string("Sensitivity/value")), "1.8") << "1.75 rounds to the even 1.8";
  Close();

  Restart();
  const SaveData& saved = SaveData::Instance();
  EXPECT_FALSE(saved.musicSwitch);
  EXPECT_FALSE(saved.soundSwitch);
  // The slider's 0.42 is kept as the whole number 42 and comes back as 0.42 when the panel is
  // opened again.
  EXPECT_EQ(saved.vibrateValue, 42);
  EXPECT_FLOAT_EQ(saved.Sensitivity, 0.75f);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(SwitchOn("music"));
  EXPECT_FALSE(SwitchOn("sound"));
  EXPECT_FLOAT_EQ(SliderOf("vibration")->value(), 0.42f);
  EXPECT_FLOAT_EQ(SliderOf("Sensitivity")->value(), 0.75f);
  EXPECT_EQ(TextAt(kRows + std::string("Sensitivity/value")), "1.8");
}

TEST_F(SettingPanelTest, TheMusicSwitchStartsAndStopsTheMenuMusic) {
  audio->PlayBGM();
  // Stops the test when there is no music source, as the lines below use it without a check.
  ASSERT_TRUE(audio->BGM && audio->BGM->isPlaying());
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Tap(kRows + std::string("music/Button")));
  EXPECT_FALSE(audio->BGM->isPlaying());
  EXPECT_FALSE(SaveData::Instance().musicSwitch);
  ASSERT_TRUE(Tap(kRows + std::string("music/Button")));
  EXPECT_TRUE(audio->BGM->isPlaying());
  // The panel is still open here, so the save cannot have waited for its closing.
  SaveData::ResetClassState();
  DataManager::LoadGameDataFromJson();
  EXPECT_TRUE(SaveData::Instance().musicSwitch) << "saved at each switch";
}

// The strength is the slider × 100, cut to a whole number; above 0 a sample vibrates that long.
TEST_F(SettingPanelTest, TheVibrationSliderStoresItsStrengthAndVibratesASample) {
  ASSERT_NE(Open(), nullptr);
  const struct {
    float slider;
    // 0.009 × 100 = 0.9 is cut to 0, so a slider slightly above zero still vibrates nothing. The
    // last case goes back from 100 to 0, which must be stored without a sample too.
    int stored;
  } cases[] = {{0.009f, 0}, {0.3f, 30}, {1, 100}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slider);
    // The calls add up over the cases, so each one is measured against the count before its own
    // change.
    const std::size_t callsBefore = vibrator->calls().size();
    SliderOf("vibration")->SetValue(c.slider);
    EXPECT_EQ(SaveData::Instance().vibrateValue, c.stored);
    SaveData::ResetClassState();
    DataManager::LoadGameDataFromJson();
    EXPECT_EQ(SaveData::Instance().vibrateValue, c.stored) << "saved at once";
    if (c.stored == 0) {
      EXPECT_EQ(vibrator->calls().size(), callsBefore) << "no vibration";
    } else {
      // This has to stop the test on a mismatch, since back() must not be called on an empty list.
      ASSERT_EQ(vibrator->calls().size(), callsBefore + 1);
      EXPECT_EQ(vibrator->calls().back().kind, DesktopVibrator::Kind::OneShot);
      EXPECT_EQ(vibrator->calls().back().milliseconds, c.stored);
    }
  }
}

TEST_F(SettingPanelTest, TheSensitivityIsShownPlusOneAndScalesTheSightsGain) {
  // Set before the panel opens, which then has to show 0.6 + 1 = 1.6.
  SaveData::Instance().Sensitivity = 0.6f;  // the record's own default
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TextAt(kRows + std::string("Sensitivity/value")), "1.6");
  const struct {
    float slider;
    const char* shown;
  } cases[] = {{0, "1.0"}, {0.3f, "1.3"}, {0.26f, "1.3"}, {1, "2.0"}};
  for (const auto& c : cases) {
    SliderOf("Sensitivity")->SetValue(c.slider);
    EXPECT_EQ(TextAt(kRows + std::string("Sensitivity/value")), c.shown) << c.slider;
    // The gain follows the exact slider value, not the rounded text. At 0.3 the factor is 1.3 /
    // 1.3 = 1, so the gain equals kGain; at 0.26 it is about 0.97, at 0 about 0.77 and at 1 about
    // 1.54.
    EXPECT_FLOAT_EQ(SightControl::Gain(), SightControl::kGain * (c.slider + 1) / 1.3f) << c.slider;
  }
}

TEST_F(SettingPanelTest, TheCalibrationAndRatingRowsOpenTheirPages) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Tap(kRows + std::string("rate")));
  const std::vector<std::string> urls = OpenedUrls();
  // Needs exactly one address, which also makes the access to urls[0] below valid.
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_NE(urls[0].find("/store/details?id="), std::string::npos) << urls[0];
  ASSERT_TRUE(Tap(kRows + std::string("calibrate")));
  StepSeconds(0.5);
  EXPECT_TRUE(Shown(UIType::CALIBRATE));
  // The calibration opens over the settings and does not replace them.
  EXPECT_TRUE(Shown(UIType::SETTING));
}

TEST_F(SettingPanelTest, TheTutorialRowReplaysTheTutorialSong) {
  StandIn(UIType::LOAD, R"({"name": "LoadPanel", "components": [{"type": "RectTransform"}, {"type": "UIBase"}]})");
  engine::SceneManager::RegisterScene(kStartUpScene, "StartUp", [](engine::Scene&) {});
  engine::SceneManager::LoadScene(kStartUpScene);
  Step();
  engine::GameObject::Create("LoadScene")->AddComponent<LoadScene>();
  std::shared_ptr<SongData> loaded;
  std::function<void()> started;
  // Takes the place of the real loading and keeps what the row passes on; the action is checked
  // for being there but not run.
  LoadScene::loadingPanel.LoginGamePanel = [&](std::shared_ptr<SongData> song, std::function<void()> action) {
    loaded = std::move(song);
    started = std::move(action);
  };
  // The music has to be playing first, or the last check of this test would hold without the row
  // doing anything.
  audio->PlayBGM();
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Tap(kRows + std::string("tutorial")));
  StepSeconds(0.5);
  // The callback refers to local variables of this test, so it is emptied before they go.
  LoadScene::loadingPanel = {};
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->SongID, "1001");
  EXPECT_EQ(loaded->SongJsonName, "tutorial-easy");
  EXPECT_EQ(loaded->Difficulty, "-easy");
  EXPECT_EQ(GameManager::Instance().curSong, loaded);
  EXPECT_TRUE(started);
  EXPECT_FALSE(Shown(UIType::SETTING));
  EXPECT_FALSE(audio->BGM->isPlaying()) << "the menu music stops for the tutorial";
}

TEST_F(SettingPanelTest, AKeyRowTakesTheNextKeyAndRefusesOneInUseOrTheBackKey) {
  ASSERT_NE(Open(), nullptr);
  auto* scroll = PanelPart<engine::ScrollRect>("SettingPanel/bg/scroll");
  ASSERT_NE(scroll, nullptr);
  scroll->SetVerticalNormalizedPosition(0);  // the key rows are at the bottom
  // Gives the scrolled rows a frame to take their new places before they are tapped.
  Step();
  EXPECT_EQ(Cap("key_LeftLane"), "D");
  EXPECT_EQ(Cap("key_Pause"), "Space");

  ASSERT_TRUE(Tap(kRows + std::string("key_LeftLane")));
  // The question mark shows that the row is waiting for a key.
  EXPECT_EQ(Cap("key_LeftLane"), "?");
  Key("L");
  EXPECT_EQ(Cap("key_LeftLane"), "L");
  EXPECT_EQ(KeyBindings::Current().Key(KeyAction::LeftLane), "L");

  const struct {
    const char* key;
    const char* tip;
  } refused[] = {{"J", "That key is taken!"}, {"Escape", "Escape is the back key"}};
  // Each refusal ends with the old K on the row and a tip that names the reason, so the next pass
  // taps the row afresh.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.key);
    ASSERT_TRUE(Tap(kRows + std::string("key_RightLane")));
    Key(r.key);
    EXPECT_EQ(Cap("key_RightLane"), "K");
    EXPECT_EQ(TipText(), r.tip);
    // Two more frames give a refused Escape the chance to act as the back key as well, which it
    // must not do.
    Step(2);
    EXPECT_TRUE(Shown(UIType::SETTING)) << "the refused key closes nothing";
  }

  // A touch elsewhere gives up waiting; the key stays.
  ASSERT_TRUE(Tap(kRows + std::string("key_DownLane")));
  ASSERT_TRUE(Tap(kRows + std::string("keys/label")));
  // Nothing waits for a key any more, so M changes no row and F stays.
  Key("M");
  EXPECT_EQ(Cap("key_DownLane"), "F");
  Key("Escape");
  StepSeconds(0.5);
  EXPECT_FALSE(Shown(UIType::SETTING)) << "no wait: Escape is the back key again";

  // The bindings in memory are dropped before loading, so the L found below comes from the file.
  KeyBindings::ResetClassState();
  KeyBindings::Load();
  EXPECT_EQ(KeyBindings::Current().Key(KeyAction::LeftLane), "L") << "kept in bindings.json";
  EXPECT_EQ(KeyBindings::Current().Key(KeyAction::DownLane), "F");
}

}  // namespace
}  // namespace game::test
