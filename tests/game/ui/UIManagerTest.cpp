// The panel manager over a resource folder of small panels: loading, showing and hiding with the
// animations run frame by frame, the back stack and the back key, the tip, and the requests of
// game/core.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/PanelRequests.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UIManager.h"
#include "tests/support/TempDir.h"

namespace game {
namespace {

// A panel that records what the manager asks of it.
class ProbePanel : public UIBase {
 public:
  // Counters start at zero for each new instance, so a test can tell a kept panel from a reloaded
  // one.
  int refreshes = 0, keyBacks = 0;
  // Set inside the key hook, so it tells whether the manager calls the hook before it deactivates
  // the panel.
  bool activeAtKeyBack = false;
  void RefreshUI() override { ++refreshes; }
  void AndroidKeyBack() override {
    ++keyBacks;
    activeAtKeyBack = gameObject()->activeSelf();
  }
  // The factory registered for the "ProbePanel" type of the layouts. ReadFields fills the flags
  // and the body reference from the JSON; if the component cannot be added, null goes back to the
  // caller.
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
    auto* panel = object.AddComponent<ProbePanel>();
    if (panel) ReadFields(*panel, fields);
    return panel;
  }
};

// One panel layout: its root's flags, and whether it has a canvas group and a dialog body.
std::string PanelJson(const std::string& name, bool group, bool body, bool back, bool busy = false) {
  std::string fields = std::string("\"canBackKey\": ") + (back ? "true" : "false") +
                       ", \"isBusy\": " + (busy ? "true" : "false");
  // The reference names the child "bg" that is added at the end under the same condition. The two
  // must stay together, or the panel would point at a body that is not in its layout.
  if (body) fields += ", \"bgform\": \"bg\"";
  std::string json = "{\"name\": \"" + name + "\", \"components\": [{\"type\": \"RectTransform\"}";
  if (group) json += ", {\"type\": \"CanvasGroup\"}";
  json += ", {\"type\": \"ProbePanel\", " + fields + "}]";
  if (body) json += ", \"children\": [{\"name\": \"bg\", \"components\": [{\"type\": \"RectTransform\"}]}]";
  return json + "}";
}

// What a test reads of a panel, false or empty when the part is missing.
bool BlocksTouches(const UIBase* panel) {
  // A missing panel or group also reads as false, so an expectation of false alone does not prove
  // that there is a group.
  const engine::CanvasGroup* group = panel ? panel->canvasGroup.Get() : nullptr;
  return group && group->blocksRaycasts;
}
bool TouchBgShown(const TipPanel& tip) {
  const engine::GameObject* bg = tip.touchbg.Get();
  return bg && bg->activeSelf();
}
std::string TipText(const TipPanel& tip) {
  const engine::Text* text = tip.tipText.Get();
  return text ? text->text() : std::string();
}

// Builds a temporary resource folder with one layout for each kind of panel, then creates the
// manager over it. CALIBRATE is left out on purpose, for the tests of a failed load.
class Panels : public testing::Test {
 protected:
  Panels() {
    // The fixture is constructed again for every test, but the registry entry is needed once per
    // process; the static local runs the registration the first time only.
    static const bool registered = engine::ComponentRegistry::Register("ProbePanel", &ProbePanel::FromPrefab);
    (void)registered;
    Write(UIType::SETTING, PanelJson("SettingPanel", true, true, true));  // dialog: fade and scale
    Write(UIType::PAUSE, PanelJson("PausePanel", true, false, true));     // fade only
    Write(UIType::MAIN, PanelJson("MainPanel", false, false, false));     // at once
    Write(UIType::RATE, PanelJson("RatePanel", true, true, true));
    Write(UIType::SKIN, PanelJson("SkinPanel", true, true, true, true));  // busy
    // This template has a RectTransform but no panel component, so the file is found and the
    // showing still has to fail.
    Write(UIType::GAMEOVER, R"({"name": "GameOverPanel", "components": [{"type": "RectTransform"}]})");
    // The tip is the real layout of the asset tree, found relative to this source file, because
    // the tests read the text and touch background of a TipPanel, which a probe panel does not
    // have.
    const auto tip = std::filesystem::path(__FILE__).parent_path() / "../../../assets/prefabs/UIPanel/TipPanel/prefab/TipPanel.json";
    std::filesystem::create_directories(root_.path() / "UIPanel/TipPanel/prefab");
    std::filesystem::copy_file(tip, root_.path() / "UIPanel/TipPanel/prefab/TipPanel.json");
    engine::Resources::SetRoot(root_.path());
    manager = UIManager::Create();
    // The sink keeps only error lines and captures this fixture. It is installed after the manager
    // is created, so errors logged during that creation are not collected.
    previousSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
  }
  // The sink writes into a member of this fixture, so the earlier one is put back here, in the
  // destructor's body, before the members are destroyed.
  ~Panels() override { engine::Log::SetSink(std::move(previousSink_)); }

  // Puts the layout where PanelPath leads for that type, creating the folders on the way, so a
  // test need not know the folder scheme.
  void Write(UIType type, const std::string& json) {
    const std::filesystem::path file = root_.path() / (PanelPath(type) + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  // Null both when the manager returns no panel and when the panel is not a ProbePanel, such as
  // the tip.
  ProbePanel* Show(UIType type, bool animation = true) {
    return dynamic_cast<ProbePanel*>(manager->ShowPanel(type, animation));
  }
  void BackKey() {
    // The press is only injected here; the frame stepped next is the one in which the manager sees
    // it.
    engine::Input::InjectKeyPress("Escape");
    driver.Step();
  }
  // The panel types from the bottom of the back stack to its top, so the last one is what the back
  // key acts on.
  std::vector<UIType> Stack() const {
    std::vector<UIType> types;
    for (const auto& panel : manager->PanelStack()) types.push_back(panel->PanelType);
    return types;
  }

  // Members are destroyed in reverse order, so the driver goes before the folder. The driver is
  // also ready before the constructor's body creates the manager.
  TempDir root_;
  engine::HeadlessDriver driver;
  UIManager* manager = nullptr;
  std::vector<std::string> errors;
  engine::Log::Sink previousSink_;
};

TEST_F(Panels, ShowAndHideRunTheirAnimationOverFrames) {
  struct Case {
    UIType type;
    // These must match the real animation lengths: the tests look at the half-way point and again
    // 0.05 s past the end.
    float showSeconds, hideSeconds;  // 0: at once
    bool body;
  };
  for (const Case c : {Case{UIType::SETTING, 0.35f, 0.35f, true}, Case{UIType::PAUSE, 0.2f, 0.2f, false},
                       Case{UIType::MAIN, 0, 0, false}}) {
    SCOPED_TRACE(UIName(c.type));
    UIBase* panel = Show(c.type);
    ASSERT_NE(panel, nullptr);
    engine::GameObject* object = panel->gameObject();
    EXPECT_TRUE(object->activeSelf());
    // A panel that is shown becomes the last child of the manager, which puts it above the panels
    // shown earlier.
    EXPECT_EQ(object->transform()->GetSiblingIndex(), manager->transform()->childCount() - 1);
    engine::CanvasGroup* group = panel->canvasGroup.Get();
    engine::Transform* body = panel->bgform ? panel->bgform->transform() : nullptr;
    EXPECT_EQ(body != nullptr, c.body);
    if (c.showSeconds > 0) {
      driver.RunFor(c.showSeconds / 2);
      EXPECT_FALSE(panel->fullyShown()) << "fully shown while its show animation runs";
      // Half-way through, the alpha must be clearly between its ends; a panel that jumped straight
      // to either end would fail here.
      EXPECT_GT(group->alpha, 0.05f);
      EXPECT_LT(group->alpha, 0.95f);
      if (body) {
        // The limit lies above the final scale of 1, so a body that grows a little past its size
        // on the way is accepted.
        EXPECT_LT(body->localScale.x, 1.2f);
      }
      driver.RunFor(c.showSeconds / 2 + 0.05);
    }
    // The main panel has neither group nor body, so the checks of alpha, scale and touches are
    // skipped for it.
    if (group) {
      EXPECT_FLOAT_EQ(group->alpha, 1);
    }
    if (body) {
      EXPECT_FLOAT_EQ(body->localScale.x, 1);
    }
    EXPECT_TRUE(panel->fullyShown());
    if (group) {
      EXPECT_TRUE(BlocksTouches(panel));
    }

    manager->HidePanel(c.type, true);
    if (c.hideSeconds > 0) {
      driver.RunFor(c.hideSeconds / 2);
      // The object has to stay active until the hide animation is over, while touches are already
      // given up at its start.
      EXPECT_TRUE(object->activeSelf()) << "deactivated before its hide animation ended";
      EXPECT_FALSE(panel->fullyShown()) << "fully shown while its hide animation runs";
      EXPECT_FALSE(BlocksTouches(panel)) << "a panel on its way out still takes the touches";
      driver.RunFor(c.hideSeconds / 2 + 0.05);
    }
    EXPECT_FALSE(object->activeSelf());
    EXPECT_FALSE(panel->fullyShown());
    // A hidden panel moves to the first place among the children, below whatever is still shown.
    EXPECT_EQ(object->transform()->GetSiblingIndex(), 0);
    if (body) {
      // The body keeps the small scale at which the hide animation ended.
      EXPECT_NEAR(body->localScale.x, 0.3f, 1e-4);
    }
  }
}

// The game scene's canvas, made after the panel layer, still draws below the panels and takes a
// touch only where no panel does.
TEST_F(Panels, PanelsDrawOverAndAreHitBeforeTheGameCanvas) {
  engine::GameObject* game = engine::GameObject::Create("Canvas");
  game->AddComponent<engine::Canvas>();
  // Only root canvases are listed, the first being drawn first. The scene's canvas is made last
  // and still has to come first, so the order cannot rest on creation alone.
  const std::span<engine::Canvas* const> order = engine::Canvas::RootsInDrawOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order.front()->gameObject(), game);
  EXPECT_EQ(order.back()->gameObject(), manager->gameObject());
}

TEST_F(Panels, ShowingDuringAHideKeepsThePanelShown) {
  Show(UIType::SETTING);
  driver.RunFor(0.4);
  manager->HidePanel(UIType::SETTING, true);
  // The hide takes 0.35 s, so the panel is shown again with about 0.25 s of it left. The 0.5 s run
  // below goes past the point where that hide would have ended, and would reveal a leftover step
  // that still deactivates the panel.
  driver.RunFor(0.1);
  UIBase* panel = Show(UIType::SETTING);
  ASSERT_NE(panel, nullptr);
  driver.RunFor(0.5);
  EXPECT_TRUE(manager->IsActive(UIType::SETTING));
  const engine::CanvasGroup* group = panel->canvasGroup.Get();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->blocksRaycasts);  // shown again, it takes touches again
}

TEST_F(Panels, APanelIsLoadedOnceAndKeptUntilDestroyed) {
  ProbePanel* first = Show(UIType::SETTING, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->PanelType, UIType::SETTING);
  // The template says false, so a panel read from it again would have lost this value; it survives
  // only if the same instance is shown.
  first->isBusy = true;  // state a later showing must still see
  manager->HidePanel(UIType::SETTING, false);
  ProbePanel* again = Show(UIType::SETTING, false);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->isBusy);
  // One refresh for each showing, the first one included.
  EXPECT_EQ(again->refreshes, 2);
  EXPECT_EQ(manager->transform()->childCount(), 1);

  manager->DestroyPanel(UIType::SETTING);
  driver.Step();
  EXPECT_FALSE(manager->PanelDict().contains(UIType::SETTING));
  EXPECT_FALSE(manager->IsActive(UIType::SETTING));
  ProbePanel* fresh = Show(UIType::SETTING, false);
  ASSERT_NE(fresh, nullptr);
  // After the destruction the panel is read from its template again, and the flag is back to
  // false.
  EXPECT_FALSE(fresh->isBusy);
}

TEST_F(Panels, TheCallbackSeesThePanelShownBeforeShowPanelReturns) {
  UIBase* seen = nullptr;
  // Minus one stands for a callback that never ran, since the probe's own counter starts at zero.
  int refreshesSeen = -1;
  bool activeSeen = false;
  UIBase* returned = manager->ShowPanel(UIType::PAUSE, true, [&](UIBase* panel) {
    seen = panel;
    // The cast is allowed without a check because the pause layout written by the fixture carries
    // a ProbePanel.
    refreshesSeen = static_cast<ProbePanel*>(panel)->refreshes;
    activeSeen = panel->gameObject()->activeSelf();
  });
  EXPECT_EQ(seen, returned);
  EXPECT_EQ(refreshesSeen, 1);
  EXPECT_TRUE(activeSeen);
}

TEST_F(Panels, TheBackKeyClosesTheTopOfTheStackAndResumesTheOneBelow) {
  Show(UIType::MAIN);  // not closable: never on the stack
  Show(UIType::SETTING);
  ProbePanel* rate = Show(UIType::RATE);
  EXPECT_EQ(Stack(), (std::vector{UIType::SETTING, UIType::RATE}));
  // Nothing in this test pauses the lower panel by itself, so it is done by hand; otherwise the
  // touches seen after the back key would not prove that it was resumed.
  manager->PausePanel(UIType::SETTING);
  EXPECT_FALSE(BlocksTouches(manager->PanelDict().at(UIType::SETTING).Get()));

  BackKey();
  EXPECT_EQ(rate->keyBacks, 1);
  EXPECT_TRUE(rate->activeAtKeyBack);
  // The entry leaves the stack in the frame of the key press, while the panel itself is still
  // running its hide animation.
  EXPECT_EQ(Stack(), (std::vector{UIType::SETTING}));
  EXPECT_TRUE(BlocksTouches(manager->PanelDict().at(UIType::SETTING).Get()));
  driver.RunFor(0.4);
  EXPECT_FALSE(manager->IsActive(UIType::RATE));

  BackKey();
  driver.RunFor(0.4);
  EXPECT_TRUE(Stack().empty());
  EXPECT_FALSE(manager->IsActive(UIType::SETTING));
  EXPECT_TRUE(manager->IsActive(UIType::MAIN));
}

TEST_F(Panels, TheBackKeyLeavesPanelsItMayNotClose) {
  // A busy top stays.
  ProbePanel* skin = Show(UIType::SKIN);
  BackKey();
  EXPECT_EQ(skin->keyBacks, 0);
  EXPECT_TRUE(manager->IsActive(UIType::SKIN));
  // The same panel, no longer busy, closes on the next press, so the flag alone was what held it
  // open.
  skin->isBusy = false;
  BackKey();
  EXPECT_EQ(skin->keyBacks, 1);
  driver.RunFor(0.4);

  // Hiding a panel below the top leaves the stack as it is.
  Show(UIType::SETTING);
  Show(UIType::RATE);
  // The setting panel is hidden, but its entry stays under the rate panel's: only the top of the
  // stack is taken off by a hide.
  manager->HidePanel(UIType::SETTING, false);
  EXPECT_EQ(Stack(), (std::vector{UIType::SETTING, UIType::RATE}));
}

TEST_F(Panels, AShowingTwicePushesTwiceAndAHiddenTopBlocksTheBackKey) {
  Show(UIType::SETTING);
  ProbePanel* rate = Show(UIType::RATE);
  Show(UIType::RATE);
  EXPECT_EQ(Stack(), (std::vector{UIType::SETTING, UIType::RATE, UIType::RATE}));
  // Takes off one of the two rate entries and hides the one panel that both stand for.
  BackKey();
  driver.RunFor(0.4);
  EXPECT_EQ(Stack(), (std::vector{UIType::SETTING, UIType::RATE}));
  // The second entry of the hidden rate panel is the top now: the back key closes nothing.
  BackKey();
  driver.RunFor(0.4);
  EXPECT_EQ(rate->keyBacks, 1);  // a hidden panel is not told
  EXPECT_EQ(Stack(), (std::vector{UIType::SETTING, UIType::RATE}));
  EXPECT_TRUE(manager->IsActive(UIType::SETTING));
}

TEST_F(Panels, TheBackKeyOnTheBareMainMenuOpensTheRatePanelInItsExitForm) {
  static UIBase* exitForm = nullptr;
  // The static outlives the test, so it is cleared for a repeated run in the same process. Being
  // static, it can be used by the hook's lambda without a capture.
  exitForm = nullptr;
  // The rate panel's own hook is put back at the end, for the tests of the real panel.
  struct Restore {
    decltype(UIManager::SetRateExitForm) installed = UIManager::SetRateExitForm;
    // A destructor does this because a failed ASSERT leaves the test early, and the hook is shared
    // by the whole process.
    ~Restore() { UIManager::SetRateExitForm = installed; }
  } restore;
  UIManager::SetRateExitForm = [](UIBase* rate) { exitForm = rate; };
  Show(UIType::MAIN);
  manager->ShowTip("hello", 1.5f, false);  // another panel on screen: nothing
  BackKey();
  EXPECT_FALSE(manager->IsActive(UIType::RATE));
  // Covers the tip's 1.5 s and its hide animation, so the main menu is alone on screen at the
  // second press.
  driver.RunFor(2.0);
  ASSERT_FALSE(manager->IsActive(UIType::TIP));
  BackKey();
  EXPECT_TRUE(manager->IsActive(UIType::RATE));
  EXPECT_EQ(exitForm, manager->PanelDict().at(UIType::RATE).Get());
}

TEST_F(Panels, TheTipShowsItsTextForItsTimeAndThenHides) {
  manager->ShowTip("Thank you!", 1.5f, true);
  auto* tip = dynamic_cast<TipPanel*>(manager->PanelDict().at(UIType::TIP).Get());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(TipText(*tip), "Thank you!");
  // The last argument of ShowTip turns on the touch background and makes the tip block touches;
  // the second tip below passes false and gets neither.
  EXPECT_TRUE(TouchBgShown(*tip));
  EXPECT_TRUE(BlocksTouches(tip));
  // The checks lie on both sides of the tip's 1.5 s: at 1.4 s it is not hiding yet, at 1.55 s it
  // is.
  driver.RunFor(1.4);
  EXPECT_TRUE(manager->IsActive(UIType::TIP));
  EXPECT_FALSE(tip->isHide);
  driver.RunFor(0.15);
  EXPECT_TRUE(tip->isHide);
  driver.RunFor(0.4);  // its hide animation
  EXPECT_FALSE(manager->IsActive(UIType::TIP));

  // The next tip without a wait lets touches through again.
  manager->ShowTip("again", 1.5f, false);
  // The pointer taken before is still good, as hiding keeps the panel and the next tip uses the
  // same one.
  EXPECT_FALSE(TouchBgShown(*tip));
  EXPECT_FALSE(BlocksTouches(tip));
  EXPECT_EQ(TipText(*tip), "again");
}

TEST_F(Panels, APanelThatCannotBeLoadedIsAnErrorAndLeavesNothing) {
  struct Case {
    UIType type;
    const char* why;
  };
  // The three failures come at different stages: no file to read, a file without a panel
  // component, and a number outside the known panels.
  for (const Case c : {Case{UIType::CALIBRATE, "no template"}, Case{UIType::GAMEOVER, "no panel component"},
                       Case{static_cast<UIType>(40), "no such panel"}}) {
    SCOPED_TRACE(c.why);
    // Errors of the case before are dropped, so each case has to log one of its own.
    errors.clear();
    bool called = false;
    EXPECT_EQ(manager->ShowPanel(c.type, true, [&](UIBase*) { called = true; }), nullptr);
    EXPECT_FALSE(called);
    EXPECT_FALSE(errors.empty());
    EXPECT_FALSE(manager->PanelDict().contains(c.type));
    driver.Step();
    // Checked after a frame: an object made from the template without a panel component must not
    // stay behind under the manager.
    EXPECT_EQ(manager->transform()->childCount(), 0);
    manager->HidePanel(c.type, true);  // nothing to hide
  }
}

TEST_F(Panels, RequestsFromTheCoreReachTheManager) {
  // Through this interface the caller learns only whether the panel was shown, and gets no pointer
  // to it.
  EXPECT_TRUE(PanelRequests::ShowPanel(UIType::PAUSE, false));
  EXPECT_TRUE(manager->IsActive(UIType::PAUSE));
  EXPECT_TRUE(PanelRequests::IsActive(UIType::PAUSE));
  PanelRequests::HidePanel(UIType::PAUSE, false);
  EXPECT_FALSE(manager->IsActive(UIType::PAUSE));
  PanelRequests::ShowTip("Network unavailable");
  auto* tip = dynamic_cast<TipPanel*>(manager->PanelDict().at(UIType::TIP).Get());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(TipText(*tip), "Network unavailable");
  // There is no calibration layout in the folder, so the manager's failure has to come back as
  // false.
  EXPECT_FALSE(PanelRequests::ShowPanel(UIType::CALIBRATE, true));
}

}  // namespace
}  // namespace game
