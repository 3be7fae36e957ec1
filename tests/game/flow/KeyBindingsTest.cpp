// The desktop's keys of a run: rebinding refuses a key in use and the back key, is kept in
// bindings.json (replaced whole, never half written) and read back at the next start, and the run's
// keys follow the bindings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Input.h"
#include "engine/platform/RegularFile.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/KeyBindings.h"
#include "game/flow/PlayShortcuts.h"
#include "tests/game/play/DisplayFixture.h"
#include "tests/support/TempDir.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using Kind = KeyBindingError::Kind;

class KeyBindingsTest : public testing::Test {
 protected:
  KeyBindingsTest() { EXPECT_TRUE(engine::DataPaths::Init(dir_.path().string())); }

  /// The bindings as the next start of the game reads them.
  static KeyBindings Restarted() {
    KeyBindings::ResetClassState();
    KeyBindings::Load();
    return KeyBindings::Current();
  }
  static std::string FileText() {
    auto text = engine::RegularFile::ReadText(KeyBindings::File());
    return text ? text.value() : "<none>";
  }

  TempDir dir_;
};

TEST_F(KeyBindingsTest, ARebindIsSavedAndReadBackAndRefusalsChangeNothing) {
  EXPECT_EQ(Restarted(), KeyBindings::Defaults()) << "no file: the defaults";
  ASSERT_TRUE(KeyBindings::Rebind(KeyAction::LeftLane, "a"));
  EXPECT_EQ(KeyBindings::Current().Key(KeyAction::LeftLane), "A") << "SDL's own spelling";
  ASSERT_TRUE(KeyBindings::Rebind(KeyAction::PauseAlt, "Return"));

  const struct {
    KeyAction action;
    const char* key;
    Kind kind;
  } refused[] = {
      {KeyAction::UpLane, "F", Kind::Taken},         // the left sight's down lane
      {KeyAction::Pause, "a", Kind::Taken},          // taken just now, in another case
      {KeyAction::RightLane, "Escape", Kind::BackKey},
      {KeyAction::RightLane, "NoSuchKey", Kind::Unknown},
  };
  const std::string before = FileText();
  for (const auto& r : refused) {
    SCOPED_TRACE(r.key);
    const auto bound = KeyBindings::Rebind(r.action, r.key);
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error().kind, r.kind);
  }
  EXPECT_EQ(FileText(), before) << "a refusal writes nothing";
  ASSERT_TRUE(KeyBindings::Rebind(KeyAction::LeftLane, "A")) << "a key's own action may take it again";

  const KeyBindings read = Restarted();
  EXPECT_EQ(read.Key(KeyAction::LeftLane), "A");
  EXPECT_EQ(read.Key(KeyAction::DownLane), "F");
  EXPECT_EQ(read.Key(KeyAction::RightLane), "K");
  EXPECT_EQ(read.Key(KeyAction::Pause), "Space");
  EXPECT_EQ(read.Key(KeyAction::PauseAlt), "Return");
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename(), KeyBindings::kFileName) << "nothing left beside the file";
}

// A file the game cannot use as a whole leaves the keys as they were; a partial one fills in the
// defaults.
TEST_F(KeyBindingsTest, AFileThatCannotBeUsedChangesNothing) {
  const struct {
    const char* text;
    bool used;
  } files[] = {
      {R"({"leftSight": ["Q", "W"]})", true},
      {"not json", false},
      {R"({"leftSight": ["Q"]})", false},
      {R"({"pause": ["Space", "NoSuchKey"]})", false},
      {R"({"pause": ["Escape", "P"]})", false},
      {R"({"leftSight": ["J", "F"]})", false},  // J is the right sight's too
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.text);
    KeyBindings::ResetClassState();
    ASSERT_TRUE(KeyBindings::Rebind(KeyAction::Pause, "Tab"));  // the keys before the read
    std::ofstream(KeyBindings::File(), std::ios::trunc) << f.text;
    KeyBindings::Load();
    const KeyBindings& now = KeyBindings::Current();
    EXPECT_EQ(now.Key(KeyAction::LeftLane), f.used ? "Q" : "D");
    EXPECT_EQ(now.Key(KeyAction::Pause), f.used ? "Space" : "Tab");
  }
}

TEST_F(KeyBindingsTest, AFileThatCannotBeWrittenKeepsTheKeyForTheSession) {
  fs::create_directory(KeyBindings::File());  // a folder where the file goes: the rename fails
  const auto bound = KeyBindings::Rebind(KeyAction::LeftLane, "Z");
  ASSERT_FALSE(bound);
  EXPECT_EQ(bound.error().kind, Kind::NotWritten);
  EXPECT_EQ(KeyBindings::Current().Key(KeyAction::LeftLane), "Z");
  EXPECT_TRUE(fs::is_directory(KeyBindings::File()));
  EXPECT_FALSE(fs::exists(KeyBindings::File().string() + ".temp"));
}

// In a run, the bound lane key moves its sight and the old one no longer does.
TEST_F(KeyBindingsTest, TheRunsLaneKeysAreTheBoundOnes) {
  displaytest::SightScreen s;
  engine::GameObject::Create("PlayShortcuts")->AddComponent<PlayShortcuts>();
  GameConfig::LoginNote = true;
  GameManager::IsPlay = true;
  ASSERT_TRUE(KeyBindings::Rebind(KeyAction::LeftLane, "L"));
  ASSERT_TRUE(KeyBindings::Rebind(KeyAction::RightLane, "D"));
  const float rest = s.left->SightObj->anchoredPosition().x;
  const auto press = [&](const char* key) {
    ASSERT_TRUE(engine::Input::InjectKeyPress(key));
    s.driver.Step(2);  // the key's frame injects the drag, the next one plays it
  };
  press("J");  // the up lane, as before
  EXPECT_NEAR(s.right->SightObj->anchoredPosition().x, 130, 0.05f);
  press("D");
  EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, rest, 0.05f) << "D is the right lane now";
  EXPECT_NEAR(s.right->SightObj->anchoredPosition().x, 290, 0.05f);
  press("L");
  EXPECT_NEAR(s.left->SightObj->anchoredPosition().x, -285, 0.05f);
}

}  // namespace
}  // namespace game::test
