/*
 * Builds the spawner, pools and zone from JSON and checks what their fields turn into.
 * Prefab::Parse reads the text, Instantiate builds the objects or returns null when a component
 * refuses its fields, and one driver step lets the scene start before the pools and sprites are
 * inspected. The spawner, the pool dictionary, the zones and SaveData are reached through statics,
 * so the tests look there and not in the object returned.
 */
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "game/content/SaveData.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "game/play/NotePool.h"
#include "game/play/NoteTrigger.h"

namespace game {
namespace {

// The spawner and pools as the play screen describes them: references by path, templates by prefab.
constexpr const char* kNotes = R"({
  "name": "Notes",
  "children": [
    {"name": "BigBox"},
    {"name": "Lanes", "children": [
      {"name": "L0", "transform": {"position": [-2.8, -4, 0]}}, {"name": "L1", "transform": {"position": [-1.3, -4, 0]}},
      {"name": "L2", "transform": {"position": [1.3, -4, 0]}}, {"name": "L3", "transform": {"position": [2.8, -4, 0]}}]},
    {"name": "NotePool", "components": [{"type": "NotePool", "NoteProjectPool": [
      {"NotePrefab": "Prefabs/notes/0"}, {"NotePrefab": "Prefabs/notes/1"},
      {"NotePrefab": "Prefabs/notes/2"}, {"NotePrefab": "Prefabs/notes/3", "PoolSize": 8}]}]},
    {"name": "NoteEntrance", "components": [{"type": "NoteEntrance",
      "NoteBtnPos": ["Notes(Clone)/Lanes/L0", "Notes(Clone)/Lanes/L1", "Notes(Clone)/Lanes/L2", "Notes(Clone)/Lanes/L3"],
      "Note": ["Prefabs/notes/0", "Prefabs/notes/1", "Prefabs/notes/2", "Prefabs/notes/3"],
      "BigBox": "Notes(Clone)/BigBox", "ImageSets": "Game/Notes/sets"}]},
    {"name": "Zone", "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "NoteTrigger", "side": 1}]}
  ]})";

TEST(NotePrefab, BuildsTheSpawnerPoolsAndZoneFromTheirFields) {
  engine::HeadlessDriver driver;
  const auto prefab = engine::Prefab::Parse(kNotes, "notes-test");
  ASSERT_NE(prefab, nullptr);
  // The paths in kNotes begin with Notes(Clone), the name of the instance and not of the prefab; a
  // reference spelled with plain Notes wouldn't match it.
  ASSERT_NE(prefab->Instantiate(), nullptr);
  driver.Step();

  NoteEntrance* spawner = NoteEntrance::Instance;
  ASSERT_NE(spawner, nullptr);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    ASSERT_NE(spawner->NoteBtnPos[lane], nullptr) << lane;
    ASSERT_NE(spawner->Note[lane], nullptr) << lane;
    // The template's name is also its key in the pool dictionary, as the lookups below show.
    EXPECT_EQ(spawner->Note[lane]->name(), "Note" + std::to_string(lane));
    EXPECT_FALSE(spawner->Note[lane]->activeSelf()) << "templates stay asleep";
  }
  EXPECT_EQ(spawner->BigBox->gameObject()->name(), "BigBox");
  EXPECT_EQ(spawner->sprites.size(), 18u);
  EXPECT_EQ(spawner->spritesarray.size(), 6u);
  ASSERT_EQ(NotePool::dictionary.size(), 4u);
  // Lane 0 gives no PoolSize and gets the default of 40; lane 3 asks for 8.
  EXPECT_EQ(NotePool::dictionary.at("Note0")->queued(), 40u);
  EXPECT_EQ(NotePool::dictionary.at("Note3")->queued(), 8u);
  EXPECT_EQ(NotePool::dictionary.at("Note0")->NotePrefab, spawner->Note[0]) << "one template per lane, shared";
  ASSERT_NE(NoteTrigger::ZoneOf(1), nullptr);
  // The JSON describes a single zone, with side 1, so side 0 has none.
  EXPECT_EQ(NoteTrigger::ZoneOf(0), nullptr);
}

TEST(NotePrefab, ReadsOnlyTheArrowSkinWornAndAnotherWhenItIsPutOn) {
  engine::HeadlessDriver driver;
  // Set before the scene is built, because the spawner reads the worn skin while starting.
  SaveData::Instance().skinArrowNoteId = 2;
  const auto prefab = engine::Prefab::Parse(kNotes, "notes-test");
  ASSERT_NE(prefab, nullptr);
  ASSERT_NE(prefab->Instantiate(), nullptr);
  driver.Step();

  NoteEntrance* spawner = NoteEntrance::Instance;
  ASSERT_NE(spawner, nullptr);
  EXPECT_FALSE(spawner->sprites.empty());
  EXPECT_FALSE(spawner->GoldSprites.empty());
  EXPECT_FALSE(spawner->ShadowNoteSprites.empty());
  // The lists are numbered one above the skin: skin 2 fills sprites3, and skin 5 below fills
  // sprites6.
  EXPECT_FALSE(spawner->sprites3.empty()) << "skin 2 is worn";
  for (const auto* unworn : {&spawner->sprites2, &spawner->sprites4, &spawner->sprites5, &spawner->sprites6})
    EXPECT_TRUE(unworn->empty());

  SaveData::Instance().skinArrowNoteId = 5;
  // sprites6 was empty until now, so whatever it holds next comes from this call.
  spawner->LoadSkin(5);
  ASSERT_FALSE(spawner->sprites6.empty());
  for (const auto& sprite : spawner->sprites6) EXPECT_NE(sprite, nullptr);
  // Putting on one skin must not load the others.
  EXPECT_TRUE(spawner->sprites4.empty());
}

TEST(NotePrefab, RefusesFieldsOfTheWrongShape) {
  engine::HeadlessDriver driver;
  // A side other than 0 or 1, a pool entry without its template, and a Note list with one entry
  // for four lanes.
  for (const char* json : {
           R"({"name": "A", "components": [{"type": "NoteTrigger", "side": 2}]})",
           R"({"name": "B", "components": [{"type": "NotePool", "NoteProjectPool": [{"PoolSize": 4}]}]})",
           R"({"name": "C", "components": [{"type": "NoteEntrance", "Note": ["Prefabs/notes/0"]}]})",
       }) {
    // The cases share the same assertions, so a failure message needs the JSON to tell which one
    // broke.
    SCOPED_TRACE(json);
    const auto prefab = engine::Prefab::Parse(json, "bad");
    // The text is valid JSON, so parsing succeeds; the refusal comes from the components, and one
    // bad field makes the whole Instantiate return null.
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->Instantiate(), nullptr);
  }
}

}  // namespace
}  // namespace game
