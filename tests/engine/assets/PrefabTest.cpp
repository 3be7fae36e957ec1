/*
 * Checks how a prefab text becomes a tree of objects: naming, lookup by path, component fields,
 * the moment components wake, and what is left after a failure. A small component registered by
 * name records its Awake calls in a static list, which the fixture empties before each test, so
 * the tests can tell both whether and when components woke. Faults in the structure are expected
 * from Parse as an error text, while a bad component field is expected only from Instantiate, as a
 * logged error and a null result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

/// A game-side component registered by name: on Awake it writes what it can see of its tree.
class Probe : public Component {
 public:
  // Filled in by MakeProbe after the component has been added, so Awake sees it only because
  // waking waits until the tree is built.
  std::string label;
  // Shared by all probes in the process, so it gathers the wake order across instances and has to
  // be cleared between tests.
  static inline std::vector<std::string> awakened;

 protected:
  void Awake() override {
    // "Later" comes after the probe's object in kPlayScreen, so it can be found only if waking
    // waits for the siblings. A probe on a root has no parent and reports "alone".
    const bool siblingReady = transform()->parent() != nullptr && transform()->parent()->Find("Later") != nullptr;
    awakened.push_back(label + (siblingReady ? " sees Later" : " alone"));
  }
};

Component* MakeProbe(GameObject& object, PrefabFields& fields) {
  auto* probe = object.AddComponent<Probe>();
  if (probe == nullptr) return nullptr;  // a dead object takes no components
  fields.Read("label", probe->label);
  return probe;
}

// The order of the children matters: Zone stands before Later, so its probe would report "zone
// alone" if it woke while the tree was still being built. Hidden carries a probe that must stay
// silent because its object is inactive.
constexpr const char* kPlayScreen = R"({
  "name": "PlayScreen",
  "components": [{"type": "Camera", "orthographicSize": 6.4, "rect": [0, 0, 1, 0.5]}],
  "children": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
      {"name": "GameDataUI", "transform": {"scale": [2, 2, 1]},
       "components": [{"type": "RectTransform", "sizeDelta": [400, 100], "anchoredPosition": [-207, 600]}],
       "children": [
        {"name": "Score", "components": [{"type": "TextRenderer", "text": "0", "sortingOrder": 3}], "children": [
          {"name": "Score_Text", "components": [{"type": "Text", "text": "000120", "fontSize": 48, "color": [1, 0.8, 0.2]}]}]}]},
      {"name": "Zone", "components": [{"type": "Probe", "label": "zone"},
                                      {"type": "BoxCollider2D", "size": [0.4, 2], "isTrigger": true, "enabled": false}]},
      {"name": "Later"},
      {"name": "Hidden", "active": false, "components": [{"type": "Probe", "label": "hidden"}]}]}]
})";

class PrefabTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, but a function-local static is initialised once, so the factory
    // is registered a single time per process.
    [[maybe_unused]] static const bool registered = ComponentRegistry::Register("Probe", &MakeProbe);
    Probe::awakened.clear();
  }
};

TEST_F(PrefabTest, InstancesAreCloneNamedTreesFoundByPath) {
  const auto prefab = Prefab::Parse(kPlayScreen, "Game/PlayScreen");
  ASSERT_NE(prefab, nullptr);
  GameObject* first = prefab->Instantiate();
  GameObject* second = prefab->Instantiate();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->name(), "PlayScreen(Clone)");
  // Two roots now carry the same name, and the search by full path is expected to give the one
  // made first.
  EXPECT_EQ(GameObject::Find("PlayScreen(Clone)/Canvas/GameDataUI/Score/Score_Text"),
            first->transform()->Find("Canvas/GameDataUI/Score/Score_Text")->gameObject());

  Transform* text = first->transform()->Find("Canvas/GameDataUI/Score/Score_Text");
  ASSERT_NE(text, nullptr);
  auto* scoreText = text->gameObject()->GetComponent<Text>();
  ASSERT_NE(scoreText, nullptr);
  EXPECT_EQ(scoreText->text(), "000120");
  EXPECT_EQ(scoreText->fontSize, 48);
  // One step up from Score_Text is Score, and two steps up is GameDataUI.
  auto* score = text->parent()->gameObject()->GetComponent<TextRenderer>();
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->sortingOrder, 3);
  auto* ui = text->parent()->parent()->gameObject()->GetComponent<RectTransform>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->anchoredPosition(), (Vec2{-207, 600}));
  EXPECT_EQ(ui->sizeDelta(), (Vec2{400, 100}));
  // The scale comes from the object's "transform" entry, while the size and anchored position
  // above come from its RectTransform component.
  EXPECT_EQ(ui->transform()->localScale, (Vec3{2, 2, 1}));
  const auto* camera = first->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 6.4f);
  // "rect" lists four numbers, and the fourth, 0.5, is the height.
  EXPECT_FLOAT_EQ(camera->rect.h, 0.5f);

  const auto* zone = first->transform()->Find("Canvas/Zone")->gameObject()->GetComponent<BoxCollider2D>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isTrigger);
  EXPECT_FALSE(zone->enabled());
  EXPECT_EQ(zone->size, (Vec2{0.4f, 2}));
  // Finding by path reaches inactive objects too.
  EXPECT_FALSE(first->transform()->Find("Canvas/Hidden")->gameObject()->activeSelf());

  // Components wake only once the whole tree stands; the inactive one does not wake at all.
  EXPECT_EQ(Probe::awakened, (std::vector<std::string>{"zone sees Later", "zone sees Later"}));
  // The two instances share nothing.
  EXPECT_NE(second->transform()->Find("Canvas/GameDataUI"), first->transform()->Find("Canvas/GameDataUI"));
}

// Each text has one fault, and the message is compared whole: the prefab's name, then the path of
// the object at fault, then the reason. In the first case the child "ot" below "Stage" gives
// "Stage/ot".
TEST_F(PrefabTest, BadDescriptionsAreRefusedNamingThePrefabAndTheFault) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"name": "Stage", "children": [{"name": "ot", "components": [{"type": "Hologram"}]}]})",
       "Prefab Stages/scene9: Stage/ot: unknown component type \"Hologram\""},
      {R"({"name": "Stage", "children": [{"components": []}]})", "Prefab Stages/scene9: Stage: a child needs a \"name\""},
      {R"({"name": "a/b"})", "Prefab Stages/scene9: the root: \"name\" must be a name without '/'"},
      // A root named after the prefab still holds its children to having names.
      {R"({"children": [{"components": []}]})", "Prefab Stages/scene9: scene9: a child needs a \"name\""},
      {R"({"name": "Stage", "transform": {"position": "up"}})",
       "Prefab Stages/scene9: Stage: \"transform\" takes position, rotation and scale as [x, y] or [x, y, z]"},
      {R"({"name": "Stage", "components": [{"kind": "Camera"}]})",
       "Prefab Stages/scene9: Stage: every component needs a \"type\""},
      {R"({"name": )", "Prefab Stages/scene9: not valid JSON"},
      // Included prefabs: a plain relative path, nothing of their own, never the root.
      {R"({"name": "Stage", "children": [{"prefab": "../Secrets/keys"}]})",
       "Prefab Stages/scene9: Stage: \"prefab\" must be a relative path without \".\" or \"..\" parts"},
      {R"({"name": "Stage", "children": [{"prefab": "/etc/hud"}]})",
       "Prefab Stages/scene9: Stage: \"prefab\" must be a relative path without \".\" or \"..\" parts"},
      {R"({"name": "Stage", "children": [{"prefab": "Prefabs/./hud//Lanes"}]})",
       "Prefab Stages/scene9: Stage: \"prefab\" must be a relative path without \".\" or \"..\" parts"},
      {R"({"name": "Stage", "children": [{"prefab": 7}]})",
       "Prefab Stages/scene9: Stage: \"prefab\" must be a relative path without \".\" or \"..\" parts"},
      {R"({"name": "Stage", "children": [{"prefab": "Prefabs/hud/Lanes", "children": []}]})",
       "Prefab Stages/scene9: Stage/Lanes: an included prefab takes no \"components\" or \"children\" here"},
      {R"({"name": "Stage", "children": [{"prefab": "Prefabs/hud/Lanes", "active": 1}]})",
       "Prefab Stages/scene9: Stage/Lanes: \"active\" must be true or false"},
      {R"({"prefab": "Prefabs/hud/Lanes"})", "Prefab Stages/scene9: the root cannot include a prefab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_EQ(Prefab::Parse(c.json, "Stages/scene9", {}, &error), nullptr);
    EXPECT_EQ(error, c.message);
  }
  // Load reports both a file that does not exist and a path climbing out of the resource folder
  // with a null result.
  EXPECT_EQ(Prefab::Load("Stages/none-such"), nullptr);
  EXPECT_EQ(Prefab::Load("../outside"), nullptr);
}

// Head comes before Body, so a good component has already been built when Body's field fails. The
// test then shows that the finished part is taken down again and that its probe never woke.
TEST_F(PrefabTest, AFieldItsFactoryRefusesLeavesNothingOfTheTree) {
  std::vector<std::string> errors;
  // SetSink hands back the sink it replaces, which is kept so it can be put back. Lines below
  // Error are dropped so that the comparison at the end sees nothing else.
  const auto previous = Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  const auto prefab = Prefab::Parse(R"({"name": "Note", "children": [
      {"name": "Head", "components": [{"type": "Probe", "label": "head"}]},
      {"name": "Body", "components": [{"type": "SpriteRenderer", "sortingOrder": "high"}]}]})",
                                    "Game/Note");
  ASSERT_NE(prefab, nullptr);
  // Taken after parsing and before building, so equal counts mean that the failed instance left no
  // object behind.
  const std::size_t live = ObjectSlots::LiveCount();
  EXPECT_EQ(prefab->Instantiate(), nullptr);
  // The sink refers to the local errors list, so it must not stay installed once this test has
  // returned.
  Log::SetSink(previous);
  EXPECT_EQ(ObjectSlots::LiveCount(), live);
  EXPECT_EQ(GameObject::Find("Note(Clone)"), nullptr);
  EXPECT_TRUE(Probe::awakened.empty());
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Prefab Game/Note: SpriteRenderer on Note/Body: the field \"sortingOrder\" is not a whole number"}));
}

}  // namespace
