// Animation controllers and bundle output of the art tool: a small description drawn into a
// temporary folder, its controller read back.
#include "engine/anim/AnimatorController.h"
#include "engine/render/Sprite.h"
#include "tools/art/ArtBook.h"
#include "tools/art/ArtPipeline.h"
#include "tools/common/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using tools::art::ArtBook;
using tools::art::ArtSource;
using tools::art::Json;

namespace fs = std::filesystem;

// Three idle frames and two pose frames of one figure, packed into a sheet whose frame names drop
// the folder, and a controller that names them by run and by name.
const char* kFigure = R"J({
  "lists": {"poses": [{"pose": "idle", "n": 3}, {"pose": "left", "n": 2}]},
  "sprites": [{"name": "Chars/fig/{pose}_{f}", "size": [16, 24], "pivot": [0.5, 1],
               "each": ["poses", {"var": "f", "count": "$n"}], "file": false,
               "let": {"bob": "=2 * sin(360 * f / n)"},
               "shapes": [{"type": "circle", "c": [8, "=12 + bob"], "r": 6, "fill": "#ff8800"}]}],
  "sheets": [{"name": "Chars/fig/fig", "include": "Chars/fig/", "trim": "Chars/fig/", "crop": true}],
  "controllers": [{"name": "Chars/fig/fig_sprite", "sheet": "Chars/fig/fig",
    "layers": [{"name": "Base", "default": "Idle", "states": [
      {"name": "Idle", "fps": 12, "loop": true, "frames": [{"pattern": "idle_{i}", "count": 3}]},
      {"name": "Left", "fps": 12, "frames": ["left_0", "left_1", "left_1"], "exit": "Idle"}]}]}]
})J";

// Names the output folders of one test without creating them. It needs a running test, since the
// folder name comes from current_test_info(), and two instances in the same test share one root.
// root must stay declared first, because the other two paths are built from it during
// initialization.
struct TempDirs {
  // One folder per process and test, so runs of several worktrees at once never share one.
  fs::path root = fs::temp_directory_path() / ("vantu_art_ctrl_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path resources = root / "resources";
  fs::path bundles = root / "bundle-art";
  // Clears what an earlier run with the same process id may have left, so that checks for files
  // that must not exist mean something.
  TempDirs() { fs::remove_all(root); }
  ~TempDirs() { fs::remove_all(root); }
};

// Runs the whole tool on the given texts, as sources f0.json, f1.json and so on in the order
// given. BuildArt runs only when the expansion succeeded, so error comes from the first stage that
// failed. Without withBundles the bundle folder is passed as an empty path.
bool Build(const std::vector<std::string>& files, const TempDirs& dirs, std::string& error, bool withBundles = true) {
  std::vector<ArtSource> sources;
  for (std::size_t i = 0; i < files.size(); ++i) sources.push_back({"f" + std::to_string(i) + ".json", Json::parse(files[i])});
  ArtBook book;
  return tools::art::ExpandArtBook(sources, book, error) &&
         tools::art::BuildArt(book, dirs.resources, withBundles ? dirs.bundles : fs::path(), 3, error);
}

TEST(ArtController, FrameRunsBecomeSheetFramesTheAtlasHolds) {
  TempDirs dirs;
  std::string error;
  ASSERT_TRUE(Build({kFigure}, dirs, error)) << error;
  std::string readError;
  const auto controller = tools::ReadJsonFile(dirs.resources / "Chars/fig/fig_sprite.controller", readError);
  ASSERT_TRUE(controller) << readError;
  // The file keeps the folder of "Chars/fig/fig_sprite", but the name stored inside is just the
  // last part.
  EXPECT_EQ((*controller)["name"], "fig_sprite");
  const Json& states = (*controller)["layers"][0]["states"];
  // The pattern idle_{i} with a count of 3 runs i from 0 to 2, and each result is prefixed with
  // the controller's sheet and a '#'.
  EXPECT_EQ(states[0]["frames"], Json::parse(R"J(["Chars/fig/fig#idle_0", "Chars/fig/fig#idle_1", "Chars/fig/fig#idle_2"])J"));
  // Left lists left_1 twice to hold it longer; the repeat must survive as a third frame.
  EXPECT_EQ(states[1]["frames"][2], "Chars/fig/fig#left_1");
  EXPECT_EQ(states[1]["exit"], "Idle");
  const auto atlas = tools::ReadJsonFile(dirs.resources / "Chars/fig/fig.json", readError);
  ASSERT_TRUE(atlas) << readError;
  // The part after '#' has to be a key of the atlas. This ties together two separate settings: the
  // sheet's "trim", which takes "Chars/fig/" off the sprite names, and the short names the
  // controller uses.
  for (const auto& frame : states[0]["frames"]) {
    const std::string name = frame.get<std::string>();
    EXPECT_TRUE((*atlas)["frames"].contains(name.substr(name.find('#') + 1))) << name;
  }
  // Frames are cut to their drawn pixels and the pivot stays at the figure's feet (the bottom
  // centre of the 16 x 24 picture, well under the drawn circle).
  const Json& idle = (*atlas)["frames"]["idle_0"];
  // The circle has a radius of 6, so the cut frame is about 12 pixels each way, below the 16 x 24
  // picture.
  EXPECT_LT(idle["w"].get<int>(), 16);
  EXPECT_LT(idle["h"].get<int>(), 24);
  EXPECT_NEAR(idle["pivotX"].get<double>(), 0.5, 0.05);
  // In frame 0, bob is 2 * sin(0) = 0, so the circle spans y 6 to 18 and the cut starts near y 6.
  // The feet at y 24 are then about 18 pixels below the top of the cut frame. As that frame is
  // only about 12 high, pivotY is larger than 1 and must not be clamped to the frame.
  EXPECT_NEAR(idle["pivotY"].get<double>() * idle["h"].get<double>(), 24 - (12 - 6) + 0.5, 1.5);

  // The engine reads it, every frame resolved in the atlas the tool wrote.
  std::vector<std::string> asked;
  // The lookup stands in for the engine's sprite loading: it records each name asked for and
  // returns an empty sprite only when the sheet and the frame both exist in the atlas just read.
  const auto parsed = engine::AnimatorController::Parse(controller->dump(), "", [&](std::string_view name) {
    asked.emplace_back(name);
    const auto hash = name.find('#');
    const bool known = name.substr(0, hash) == "Chars/fig/fig" && (*atlas)["frames"].contains(name.substr(hash + 1));
    return known ? std::make_shared<engine::Sprite>() : nullptr;
  });
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed.value()->name(), "fig_sprite");
  // Three idle frames and three left frames. The repeated left_1 is looked up again, so the count
  // is 6 and not 5.
  EXPECT_EQ(asked.size(), 6u);
  const auto& layer = parsed.value()->layers()[0];
  EXPECT_TRUE(layer.states[0].loop);
  // The exit state's name has become an index into the layer's states; Idle is the first.
  EXPECT_EQ(layer.states[1].exitState, 0);
  // Three frames at 12 per second last 3 / 12 = 0.25 seconds.
  EXPECT_NEAR(layer.states[1].length, 0.25f, 1e-6);
  // Sprites marked "file": false live only in the sheet.
  EXPECT_FALSE(fs::exists(dirs.resources / "Chars/fig/idle_0.png"));
}

TEST(ArtController, FramesThatNameNoDrawnArtAreRefused) {
  struct Case {
    const char* controller;
    const char* reason;
  };
  // The sheet holds idle_0 to idle_2, so a count of 4 asks for the absent idle_3. Chars/fig/idle_0
  // is drawn, but its "file": false means it exists in the sheet alone and cannot be named as a
  // file. The exit and default cases name an Idle state that their layer does not have, and the
  // last one misspells "frames".
  const Case cases[] = {
      {R"J({"name": "C/a", "sheet": "Chars/fig/fig", "layers": [{"states": [
           {"name": "Idle", "fps": 12, "frames": [{"pattern": "idle_{i}", "count": 4}]}]}]})J", "idle_3"},
      {R"J({"name": "C/a", "layers": [{"states": [{"name": "Idle", "fps": 12, "frames": ["Chars/nope#idle_0"]}]}]})J",
       "names no sheet"},
      {R"J({"name": "C/a", "layers": [{"states": [{"name": "Idle", "fps": 12, "frames": ["Chars/fig/idle_0"]}]}]})J",
       "no drawn sprite file"},
      {R"J({"name": "C/a", "sheet": "Chars/fig/fig", "layers": [{"states": [
           {"name": "Left", "fps": 12, "frames": ["left_0"], "exit": "Idle"}]}]})J", "exits to"},
      {R"J({"name": "C/a", "sheet": "Chars/fig/fig", "layers": [{"states": [{"name": "Left", "frames": ["left_0"]}]}]})J",
       "fps"},
      {R"J({"name": "C/a", "sheet": "Chars/fig/fig", "layers": [{"default": "Idle", "states": [
           {"name": "Left", "fps": 12, "frames": ["left_0"]}]}]})J", "default state"},
      {R"J({"name": "C/a", "sheet": "Chars/fig/fig", "layers": [{"states": [
           {"name": "Left", "fps": 12, "frame": ["left_0"]}]}]})J", "unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    TempDirs dirs;
    // The figure is parsed afresh for each case and only its controllers are replaced. Sprites and
    // sheet stay valid, so the refusal has to come from the controller.
    Json figure = Json::parse(kFigure);
    figure["controllers"] = Json::array({Json::parse(c.controller)});
    std::string error;
    EXPECT_FALSE(Build({figure.dump()}, dirs, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(ArtController, BundleFilesGoToTheBundleFolderAndShareVariables) {
  TempDirs dirs;
  const std::string shared = R"J({"vars": {"size": 16}, "lists": {"poses": [{"pose": "idle", "n": 3}, {"pose": "left", "n": 2}]}})J";
  Json figure = Json::parse(kFigure);
  // Without its own lists, the figure can expand only if the poses of the first source reach the
  // second. The "$size" set below tests the same for variables, giving a width of 16.
  figure.erase("lists");
  // Set once at the top of the description, this moves both its sheet and its controller to the
  // bundle folder.
  figure["output"] = "bundle";
  figure["sprites"][0]["size"] = Json::parse(R"J(["$size", 24])J");
  std::string error;
  ASSERT_TRUE(Build({shared, figure.dump()}, dirs, error)) << error;
  // These checks have to stay above the second TempDirs: it gets the same root, as process and
  // test are the same, and its constructor deletes everything built so far.
  EXPECT_TRUE(fs::exists(dirs.bundles / "Chars/fig/fig.png"));
  EXPECT_TRUE(fs::exists(dirs.bundles / "Chars/fig/fig_sprite.controller"));
  EXPECT_FALSE(fs::exists(dirs.resources / "Chars"));

  // Built-in controllers may not point into bundles, and bundle art needs a folder to go to.
  TempDirs again;
  // This source sets no "output", so it counts as built-in while its frame points into the sheet
  // that the figure sends to the bundles.
  const std::string builtIn = R"J({"controllers": [{"name": "C/b", "layers": [{"states": [
      {"name": "Idle", "fps": 12, "frames": ["Chars/fig/fig#idle_0"]}]}]}]})J";
  EXPECT_FALSE(Build({shared, figure.dump(), builtIn}, again, error));
  EXPECT_NE(error.find("bundles only"), std::string::npos) << error;
  // The same sources that built successfully above, now without a bundle folder. The message must
  // name the option that supplies one.
  EXPECT_FALSE(Build({shared, figure.dump()}, again, error, false));
  EXPECT_NE(error.find("--bundle-out"), std::string::npos) << error;
}

// Covers a variable computed from another variable, a counted axis that starts at 1, and
// arithmetic with comparisons and functions. Here twice is 10 * 2 = 20, and f takes the values 1,
// 2 and 3.
TEST(ArtController, ExpressionsComputeNumbersFromVariables) {
  ArtBook book;
  std::string error;
  ASSERT_TRUE(tools::art::ExpandArtBook({ArtSource{"x.json", Json::parse(R"J({
    "vars": {"base": 10, "twice": "=base * 2"},
    "sprites": [{"name": "E/{f}", "size": [8, 8], "each": [{"var": "f", "count": 3, "from": 1}],
                 "let": {"v": "=twice + pick(f - 1, 5, 6) - (f > 2) * 100 + 7 % 4", "w": "=max(-f, -2) + cos(180)"},
                 "shapes": [{"type": "circle", "c": ["$v", "$w"], "r": 1}]}]})J")}},
                                          book, error))
      << error;
  ASSERT_EQ(book.sprites.size(), 3u);
  EXPECT_EQ(book.sprites[0].name, "E/1");
  // With f = 1, pick's index is 0 and selects the first choice, 5; the comparison f > 2 is false
  // and counts as 0, so nothing is subtracted.
  EXPECT_DOUBLE_EQ(book.sprites[0].shapes[0]["c"][0].get<double>(), 28);   // 20 + 5 + 3
  // With f = 3, pick's index 2 lies past its two choices and yields the last one, 6. The
  // comparison now counts as 1, which subtracts the full 100.
  EXPECT_DOUBLE_EQ(book.sprites[2].shapes[0]["c"][0].get<double>(), -71);  // 20 + 6 - 100 + 3
  // max(-3, -2) is -2 and cos(180) is -1, because angles are in degrees; in radians the sum would
  // not be a whole number.
  EXPECT_DOUBLE_EQ(book.sprites[2].shapes[0]["c"][1].get<double>(), -3);
  // In order: a missing operand, an unknown variable, too many arguments, an unclosed bracket, a
  // division by zero and a stray character.
  for (const char* bad : {"=1 +", "=nope * 2", "=sin(1, 2)", "=(1", "=1 / 0", "=1 $ 2"}) {
    SCOPED_TRACE(bad);
    ArtBook failed;
    Json doc = Json::parse(R"J({"sprites": [{"name": "E", "size": [8, 8], "shapes": [{"type": "circle", "c": [1, 1]}]}]})J");
    // The expression goes into the radius of an otherwise plain circle. Expansion has to refuse it
    // by itself, as nothing is drawn here.
    doc["sprites"][0]["shapes"][0]["r"] = bad;
    EXPECT_FALSE(tools::art::ExpandArtBook({ArtSource{"x.json", doc}}, failed, error));
  }
}

}  // namespace
