/*
 * Plays pointer input against a slider and a group of toggles, then checks their values, their
 * callbacks and the images that show their state. On the slider, each injected press, move and
 * release is followed by an engine step before the next one, so they arrive as separate frames.
 * Listeners append what they are told to a vector, which is emptied before each slider case and
 * each tap, so the checks see only what that input caused.
 */
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Engine;
using engine::Input;
using engine::Vec2;
using uitest::MakeBox;
using uitest::Must;

namespace {

/// A slider from 0 to 10 whose track spans x 100 to 900 at y 500 to 540; its fill and its 40-wide
/// handle are children of the track.
class SliderTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::Canvas* canvas = uitest::MakeCanvas();
    engine::Image* track = MakeBox(canvas->transform(), "slider", 100, 500, 800, 40);
    slider_ = Must(track->gameObject()->AddComponent<engine::Slider>());
    // The box starts with no size: with a zero size delta its rectangle is exactly the span
    // between its anchors, so its width follows the right anchor alone.
    fill_ = MakeBox(track->transform(), "fill", 0, 0, 0, 0)->rectTransform();
    fill_->SetAnchors({0, 0}, {0, 1});
    fill_->SetSizeDelta({0, 0});
    handle_ = MakeBox(track->transform(), "handle", 0, 0, 40, 40)->rectTransform();
    handle_->SetAnchors({0, 0.5f}, {0, 0.5f});
    handle_->SetPivot({0.5f, 0.5f});
    // With the pivot in the middle and no offset, the handle's centre lies on its anchor, which
    // the screen position check below relies on.
    handle_->SetAnchoredPosition({0, 0});
    slider_->fillRect = fill_;
    slider_->handleRect = handle_;
    slider_->SetMaxValue(10);
    slider_->onValueChanged.AddListener([this](float v) { told_.push_back(v); });
  }

  engine::Slider* slider_ = nullptr;
  engine::RectTransform* fill_ = nullptr;
  engine::RectTransform* handle_ = nullptr;
  std::vector<float> told_;
};

TEST_F(SliderTest, APressOnTheTrackJumpsThereAndADragOfTheHandleKeepsItsGrip) {
  struct Case {
    const char* name;
    bool whole;
    float start;  ///< the value before
    float press;  ///< screen x of the press
    float drag;   ///< screen x moved to before the release (0: no move)
    float value;
  };
  // The track gives 80 pixels per unit from x 100, so a press at 372 means (372 - 100) / 80 = 3.4,
  // and one at 388 means 3.6, which rounds to 4. At value 5 the handle's centre is at 500; held at
  // 510 and moved to 610, the centre goes to 600, which is 6.25. A drag to 1060 would give 12 and
  // is held to 10.
  const Case cases[] = {
      {"track", false, 0, 372, 0, 3.4f},
      {"track, whole", true, 0, 372, 0, 3},
      {"track, whole, rounds up", true, 0, 388, 0, 4},
      {"handle taken off its centre", false, 5, 510, 610, 6.25f},  // the grip stays 10 right of the centre
      {"handle, whole", true, 5, 510, 610, 6},
      {"handle dragged past the end", true, 5, 500, 1060, 10},
      {"handle dragged before the start", false, 5, 500, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slider_->SetWholeNumbers(c.whole);
    // The cases share one slider, so each sets its own start, which also puts the handle where the
    // press expects it. The record is emptied afterwards.
    slider_->SetValueWithoutNotify(c.start);
    told_.clear();
    Input::InjectPointerDown(0, {c.press, 520});
    Engine::Step();
    if (c.drag != 0) {
      Input::InjectPointerMove(0, {c.drag, 530});
      Engine::Step();
    }
    // The release repeats the last x, so it asks for no further change of value.
    Input::InjectPointerUp(0, {c.drag != 0 ? c.drag : c.press, 530});
    Engine::Step();
    EXPECT_FLOAT_EQ(slider_->value(), c.value);
    ASSERT_FALSE(told_.empty());
    // A drag may report several values on its way; only the last has to match.
    EXPECT_FLOAT_EQ(told_.back(), c.value);
    // The fill reaches the value and the handle sits on it.
    EXPECT_FLOAT_EQ(fill_->anchorMax().x, c.value / 10);
    EXPECT_FLOAT_EQ(handle_->anchorMin().x, c.value / 10);
    EXPECT_NEAR(handle_->screenCenter().x, 100 + 80 * c.value, 0.01f);
  }

  // The last case left the value at 0, and a press at 700 would make it 7.5 if the slider still
  // reacted.
  slider_->interactable = false;
  told_.clear();
  Input::InjectPointerDown(0, {700, 520});
  Engine::Step();
  EXPECT_FLOAT_EQ(slider_->value(), 0);
  EXPECT_TRUE(told_.empty());
}

TEST(ToggleTest, AClickFlipsItAndInAGroupTurningOneOnTurnsTheOthersOff) {
  engine::Canvas* canvas = uitest::MakeCanvas();
  engine::Image* row = MakeBox(canvas->transform(), "tabs", 0, 0, 1080, 200);
  auto* group = Must(row->gameObject()->AddComponent<engine::ToggleGroup>());
  std::vector<engine::Toggle*> tabs;
  std::vector<engine::Image*> marks;
  std::vector<std::string> told;
  for (int i = 0; i < 3; ++i) {
    engine::Image* tab = MakeBox(row->transform(), "tab" + std::to_string(i), 300.0f * static_cast<float>(i), 0, 200, 200);
    marks.push_back(MakeBox(tab->transform(), "check", 50, 50, 100, 100));
    auto* toggle = Must(tab->gameObject()->AddComponent<engine::Toggle>());
    toggle->SetGraphic(marks.back());
    toggle->SetGroup(group);
    toggle->onValueChanged.AddListener([&told, i](bool on) { told.push_back(std::to_string(i) + (on ? "on" : "off")); });
    tabs.push_back(toggle);
  }
  // One tab has to be on before the first tap, and the silent setter does that without adding to
  // the record.
  tabs[0]->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(told.empty());
  auto tap = [&](int i) {
    told.clear();
    engine::ScriptedPointer::Tap(tabs[static_cast<std::size_t>(i)]->gameObject());
    Engine::Step();
  };
  // Gives one digit per tab in order, so "100" means only the first is on, and compares each
  // checkmark with its toggle on every call.
  auto state = [&] {
    std::string s;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(marks[i]->enabled(), tabs[i]->isOn());  // the checkmark shows the state
      s += tabs[i]->isOn() ? '1' : '0';
    }
    return s;
  };
  EXPECT_EQ(state(), "100");

  tap(2);
  EXPECT_EQ(state(), "001");
  // The order matters too: the tab that was on reports off before the tapped one reports on.
  EXPECT_EQ(told, (std::vector<std::string>{"0off", "2on"}));
  EXPECT_EQ(group->ActiveToggle(), tabs[2]);
  tap(2);  // the one on stays on
  EXPECT_EQ(state(), "001");
  EXPECT_TRUE(told.empty());
  group->allowSwitchOff = true;
  tap(2);
  EXPECT_EQ(state(), "000");
  EXPECT_EQ(told, std::vector<std::string>{"2off"});

  // Out of the group, a toggle flips by itself and leaves the others alone.
  tabs[1]->SetGroup(nullptr);
  // All are off here, so the first tap turns on tab 0, still in the group, and the second adds tab
  // 1 without turning tab 0 off.
  tap(0);
  tap(1);
  EXPECT_EQ(state(), "110");
  tap(1);
  EXPECT_EQ(state(), "100");
}

}  // namespace
