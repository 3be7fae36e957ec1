/*
 * Checks how animation controllers are read from JSON text: what a good one holds, the exact
 * message a bad one gives, how files under a resource root are loaded and kept, and which sprite
 * sheets a text names. Most cases go through the fixture, which supplies sprites for the parser by
 * name and collects every log line above Info. The loading case writes its own controller files to
 * a temporary folder, and its checks depend on their order, because earlier loads decide what
 * later ones return and log.
 */
#include <filesystem>
#include <fstream>

#include "engine/anim/AnimatorController.h"
#include "engine/platform/Resources.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace engine;

namespace {

class AnimatorControllerTest : public animtest::AnimTest {};

TEST_F(AnimatorControllerTest, ReadsStatesLengthsExitsAndTracks) {
  // "Up" stands before the default "Idle", so the default index 1 cannot be mistaken for the
  // fallback 0 that the second layer gets by naming no default.
  const auto c = Controller(R"({"name": "ignored", "layers": [
    {"name": "Base", "default": "Idle", "states": [
      {"name": "Up", "frames": ["up0", "up1", "up2"], "exit": "Idle", "exitTime": 0.8},
      {"name": "Idle", "fps": 8, "loop": true, "frames": ["idle0", "idle1"]},
      {"name": "Pulse", "length": 0.5, "exit": "default",
       "tracks": [{"path": "glow/core", "property": "scale", "keys": [[0, [1, 1, 1]], [0.25, [2, 2, 2]]]},
                  {"property": "color", "keys": [[0, [1, 0, 0]]]}]},
      {"name": "Bump", "tracks": [{"path": "glow/core", "property": "scale", "keys": [[0.4, [1, 2, 3]]]}]},
      {"name": "Empty"}]},
    {"name": "Alt", "weight": 0.25, "states": [{"name": "Idle", "frames": ["alt0"]}]}]})");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "test_sprite");  // the asset's name, not the text's
  ASSERT_EQ(c->layers().size(), 2u);
  const AnimatorLayer& base = c->layers()[0];
  EXPECT_EQ(base.defaultState, 1);
  EXPECT_EQ(base.defaultWeight, 1);
  EXPECT_EQ(c->layers()[1].defaultWeight, 0.25f);
  EXPECT_EQ(c->layers()[1].defaultState, 0);

  struct Row {
    const char* name;
    float length;
    bool loop;
    int exit;
    float exitTime;
    std::size_t frames;
  };
  // Frames set the length when none is given: "Up" has 3 frames at 12 a second and "Idle" 2 at 8,
  // both 0.25 s. "Pulse" keeps its stated 0.5 although its last key is at 0.25. An exit is an
  // index into the layer's states, with -1 for none, and the exit time is 1 unless given.
  const Row rows[] = {
      {"Up", 3 / 12.0f, false, 1, 0.8f, 3},  // 12 frames a second unless given
      {"Idle", 0.25f, true, -1, 1, 2},
      {"Pulse", 0.5f, false, 1, 1, 0},       // "default" is the layer's default state
      {"Bump", 0.4f, false, -1, 1, 0},       // the last key's time
      {"Empty", 1 / 60.0f, false, -1, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int index = base.Find(AnimatorStringToHash(row.name));
    // This must hold before the index is cast: a negative one would become a huge unsigned
    // position.
    ASSERT_GE(index, 0);
    const AnimatorState& s = base.states[static_cast<std::size_t>(index)];
    EXPECT_EQ(s.name, row.name);
    EXPECT_FLOAT_EQ(s.length, row.length);
    EXPECT_EQ(s.loop, row.loop);
    EXPECT_EQ(s.exitState, row.exit);
    EXPECT_FLOAT_EQ(s.exitTime, row.exitTime);
    EXPECT_EQ(s.frames.size(), row.frames);
  }
  EXPECT_EQ(base.states[0].frames[1]->name, "up1");

  // Tracks of any state on one path and property share a binding; a colour may leave out alpha.
  const AnimatorState& pulse = base.states[2];
  // "Pulse" and "Bump" both scale glow/core and "Pulse" also colours its own object, so three
  // tracks need only two bindings. A track's binding is an index into this list, which belongs to
  // the whole controller.
  ASSERT_EQ(c->bindings().size(), 2u);
  EXPECT_EQ(pulse.tracks[0].binding, base.states[3].tracks[0].binding);
  EXPECT_EQ(c->bindings()[static_cast<std::size_t>(pulse.tracks[0].binding)].path, "glow/core");
  EXPECT_EQ(pulse.tracks[1].keys[0].value, (std::array<float, 4>{1, 0, 0, 1}));
  // Keys interpolate and hold at both ends.
  const AnimationTrack& bump = base.states[3].tracks[0];
  // The only key is at 0.4, so time 0 lies before it and already gets its value, here the third
  // number of [1, 2, 3].
  EXPECT_EQ(bump.Sample(0)[2], 3);
  // 0.125 is halfway between the keys at 0 and 0.25, so 1 and 2 give 1.5.
  EXPECT_EQ(pulse.tracks[0].Sample(0.125f)[0], 1.5f);
  EXPECT_EQ(pulse.tracks[0].Sample(0.4f)[0], 2);

  EXPECT_TRUE(c->HasState(0, AnimatorStringToHash("Pulse")));
  EXPECT_FALSE(c->HasState(1, AnimatorStringToHash("Pulse")));
  // A layer index out of range is answered with false.
  EXPECT_FALSE(c->HasState(-1, AnimatorStringToHash("Idle")));
}

// Whole messages are compared, so their wording is pinned along with the place they name. A layer
// without a name is called by its index, as in "Layer 0", and a track without a path is "the
// object".
TEST_F(AnimatorControllerTest, MalformedControllersAreRefusedWithWhatIsWrong) {
  struct Row {
    const char* json;
    const char* error;
  };
  const Row rows[] = {
      {R"({"layers": [)", "Animation controller test_sprite: not valid JSON"},
      {R"({"layers": []})", "Animation controller test_sprite, the controller: \"layers\" is not a list of layers"},
      {R"({"layers": [{"states": [{"name": "Idle", "frames": ["idle0", "missing_1"]}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle: no sprite missing_1"},
      {R"({"layers": [{"states": [{"name": "Left", "frames": ["l"], "exit": "Idel"}, {"name": "Idle"}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Left: the exit \"Idel\" is not a state of the layer"},
      {R"({"layers": [{"default": "Run", "states": [{"name": "Idle"}]}]})",
       "Animation controller test_sprite, layer Layer 0: the default state \"Run\" is not a state of the layer"},
      {R"({"layers": [{"name": "Base", "states": [{"name": "Idle"}, {"name": "Idle"}]}]})",
       "Animation controller test_sprite, layer Base: two states are named \"Idle\""},
      {R"({"layers": [{"states": [{"name": "Idle", "frames": ["a"], "fps": 0}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle: \"fps\" is not above 0"},
      {R"({"layers": [{"states": [{"name": "Idle", "loop": 1}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle: \"loop\" is not true or false"},
      {R"({"layers": [{"states": [{"name": "Idle", "tracks": [{"property": "size", "keys": [[0, 1]]}]}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle, track of the object: the property \"size\" is "
       "none of position, scale, rotation, alpha, color"},
      {R"({"layers": [{"states": [{"name": "Idle", "tracks": [{"property": "alpha", "keys": [[0.5, 1], [0.2, 0]]}]}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle, track of the object (alpha): the keys are not in "
       "time order"},
      {R"({"layers": [{"states": [{"name": "Idle", "tracks": [{"path": "a", "property": "scale", "keys": [[0, [1, 1]]]}]}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle, track a (scale): a key's value is not 3 numbers"},
      {R"({"layers": [{"states": [{"name": "Idle", "length": 0.2,
           "tracks": [{"property": "alpha", "keys": [[0.5, 1]]}]}]}]})",
       "Animation controller test_sprite, layer Layer 0, state Idle: \"length\" is shorter than its last key"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const auto parsed = AnimatorController::Parse(row.json, "test_sprite", Sprites());
    // Stops the test here if a bad text was accepted, since there would be no error to read below.
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().Message(), row.error);
  }
}

TEST_F(AnimatorControllerTest, ResourceControllersAreReadOnceUntilTheReset) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("vantu-anim-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Skin/hero");
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(root / "Skin/hero/hero_sprite.controller")
      << R"({"layers": [{"states": [{"name": "Idle", "tracks": [{"property": "alpha", "keys": [[0, 1]]}]}]}]})";
  std::ofstream(root / "Skin/hero/broken.controller") << R"({"layers": 3})";
  Resources::SetRoot(root);

  const auto first = AnimatorController::Load("Skin/hero/hero_sprite");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "hero_sprite");
  // The second load returns the same object, not an equal copy.
  EXPECT_EQ(AnimatorController::Load("Skin/hero/hero_sprite"), first);
  EXPECT_EQ(AnimatorController::Load("Skin/hero/none"), nullptr);
  // Asked for twice on purpose: the log below holds one line for this name, so a failed load is
  // remembered too.
  EXPECT_EQ(AnimatorController::Load("Skin/hero/none"), nullptr);
  EXPECT_EQ(AnimatorController::Load("Skin/hero/broken"), nullptr);
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "No animation controller Skin/hero/none.controller",
                        "Animation controller broken, the controller: \"layers\" is not a list of layers "
                        "(Skin/hero/broken.controller)"}));

  // Forgets the controllers loaded so far, so the same path gives an object other than `first`
  // afterwards.
  AnimatorController::ResetClassState();
  Resources::SetRoot(root);
  EXPECT_NE(AnimatorController::Load("Skin/hero/hero_sprite"), first);
  std::filesystem::remove_all(root);
}

// The sheet is the part of a frame name before "#". Skin/hero/hero occurs three times and is
// listed once, while "plain" has no "#", "#odd" has nothing before it and 7 is not text, so none
// of these adds a sheet.
TEST(AnimatorControllerSheets, NamesEachSheetItsFramesComeFromOnceInOrder) {
  const char* json = R"({"layers": [{"states": [
      {"name": "Idle", "frames": ["Skin/hero/hero#idle_0", "Skin/hero/hero#idle_1", "Stage/set#a"]},
      {"name": "Up", "frames": ["Skin/hero/hero#up_0", "plain", "#odd", 7]}]}]})";
  EXPECT_EQ(AnimatorController::SheetsNamedIn(json), (std::vector<std::string>{"Skin/hero/hero", "Stage/set"}));
  // Text that cannot be parsed gives an empty list instead of an error.
  EXPECT_TRUE(AnimatorController::SheetsNamedIn("not json").empty());
  EXPECT_TRUE(AnimatorController::SheetsNamedIn(R"({"name": "x#y"})").empty()) << "only frames";
}

}  // namespace
