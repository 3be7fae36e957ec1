// The lyric boxes of the downloaded stages as their songs show them: on the screen whichever side
// the stage camera looks at and on every screen shape, clear of the notes' hit line, and as wide
// as their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/content/StageFraming.h"
#include "game/core/RunState.h"
#include "tests/game/stage/DirectorFixture.h"

namespace game::test {
namespace {

struct LyricSong {
  const char* id;
  const char* scene;
};
const LyricSong kSongs[] = {{"1090", "scene37"}, {"1110", "scene37"}, {"1144", "scene38"}, {"1172", "scene40"}};

struct ScreenShape {
  int width, height;
};
// Height over width runs from 1.6 (1200x1920) to about 2.22 (720x1600), so both squat and tall
// screens are covered.
const ScreenShape kScreens[] = {{1080, 1920}, {1080, 2340}, {1200, 1920}, {720, 1600}};

// The judgement line stands 616 canvas units below the canvas's centre; the sights over it reach
// 110 units up and down.
constexpr float kHitLineBelowCentre = 616, kSightReach = 110;

/// The screen rectangle (pixels, y down) that a box's pictures cover.
struct Pixels {
  // The bounds start inside out so that the first corner replaces them all. If no picture is found
  // they stay so, each width comes out as the same negative number, and the check that a longer
  // line gets a wider box fails.
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
};

// Taking the minimum and maximum over all four corners makes the result independent of the
// corners' order and of the flip from world y up to screen y down.
Pixels Covered(engine::GameObject* box, const engine::Canvas* canvas) {
  Pixels p;
  std::vector<engine::Image*> images;
  box->GetComponentsInChildren(images, false);
  for (const engine::Image* image : images) {
    const auto* rect = image->gameObject()->GetComponent<engine::RectTransform>();
    if (rect == nullptr) continue;
    engine::Vec3 corners[4];
    rect->GetWorldCorners(corners);
    for (const engine::Vec3& corner : corners) {
      const engine::Vec2 at = engine::Canvas::WorldToScreen(canvas, corner);
      p.left = std::min(p.left, at.x);
      p.right = std::max(p.right, at.x);
      p.top = std::min(p.top, at.y);
      p.bottom = std::max(p.bottom, at.y);
    }
  }
  return p;
}

class LyricBoxes : public testing::Test {
 protected:
  // The screen size is class-wide state, so without this reset later tests would inherit the last
  // shape set here.
  void TearDown() override { engine::Screen::ResetClassState(); }
};

// Each song gets 48 rounds: two boxes, two camera sides, four screens and three lines.
TEST_F(LyricBoxes, StayOnTheScreenAboveTheHitLineWhereverTheCameraLooks) {
  // The shortest line must stay first, because its width is the measure for the others.
  const std::vector<std::string> lines = {
      "hands up", "the night is ours to keep", "a line far longer than any screen is wide, sung all in one breath"};
  for (const LyricSong& song : kSongs) {
    // A scene per song means its destructor clears the stage and unloads the bundles before the
    // next song loads.
    StageScene scene;
    // This must follow the constructor, which points the path at the empty temporary cache. Build
    // is not used here, since it would pack a made-up stage instead of loading the downloaded one.
    DataManager::abBundlePath = VANTU_BUNDLE_CACHE_DIR;
    const auto record = StageScene::Song(song.id, song.scene, "rival");
    RunState::curSong = record;
    DataManager::ABLoadAssets(*record);
    scene.director->AddBg(record);
    const StageFraming framing = StageFraming::Of(*record);
    for (const char* name : {"Word", "Word2"}) {
      SCOPED_TRACE(std::string(song.id) + " " + name);
      engine::GameObject* word = scene.Stage(name);
      ASSERT_NE(word, nullptr);
      auto* canvas = word->GetComponent<engine::Canvas>();
      ASSERT_NE(canvas, nullptr) << "a lyric box is drawn on the screen, not in the stage";
      engine::Transform* middle = word->transform()->GetChild(0);
      auto* line = middle->GetChild(0)->gameObject()->GetComponent<engine::Text>();
      ASSERT_NE(line, nullptr);
      // The second side is the song's own selfX where it has one, otherwise belongSelfX.
      for (const float side : {framing.otherX, framing.selfX.value_or(framing.belongSelfX)}) {
        scene.cameraObject->transform()->localPosition.x = side;
        for (const ScreenShape& shape : kScreens) {
          engine::Screen::SetSize(shape.width, shape.height);
          // Widths are in pixels, so they compare only within one screen shape and the measure
          // starts again for each.
          float shortWidth = 0;
          for (const std::string& text : lines) {
            SCOPED_TRACE(text + " at camera x " + std::to_string(side) + " on " + std::to_string(shape.width) + "x" +
                         std::to_string(shape.height));
            // The event name picks the box: "Lyrics" writes to "Word", "Second Lyric Line" to
            // "Word2".
            scene.director->StoryEvents(0, "", name == std::string("Word") ? "Lyrics" : "Second Lyric Line", text, "rival");
            ASSERT_TRUE(word->activeSelf());
            // No frame is stepped between the event and the measuring, so the canvas is refreshed
            // by hand before the corners are read.
            canvas->Refresh();
            const Pixels p = Covered(word, canvas);
            EXPECT_GE(p.left, 0);
            EXPECT_LE(p.right, static_cast<float>(shape.width));
            EXPECT_GE(p.top, 0);
            const float scale = canvas->scaleFactor();
            // Canvas units become pixels through the scale factor. On a screen 1920 high at scale
            // 1 the hit line is at 960 + 616 = 1576 and the sights span 1466 to 1686, so the box
            // must end above 1466 or begin below 1686.
            const float hitLine = shape.height * 0.5f + kHitLineBelowCentre * scale, reach = kSightReach * scale;
            EXPECT_TRUE(p.bottom < hitLine - reach || p.top > hitLine + reach) << "the box covers the sights";
            const auto* rect = middle->gameObject()->GetComponent<engine::RectTransform>();
            // The preferred width is in the text's own units; its local scale brings it into those
            // of the box, so a line scaled down counts at its reduced width.
            const float drawn = line->preferredSize().x * line->transform()->localScale.x;
            EXPECT_GT(drawn, 0) << "the line is laid out";
            EXPECT_LE(drawn, rect->rect().width) << "the line runs out of its box";
            if (text == lines.front()) shortWidth = p.right - p.left;
            else EXPECT_GT(p.right - p.left, shortWidth) << "a longer line gets a wider box";
          }
        }
      }
      // Clearing comes once per box, after all its shapes, so "Word" is hidden again before
      // "Word2" is tried.
      scene.director->StoryEvents(0, "", "Clear Lyrics", "", "");
      EXPECT_FALSE(word->activeSelf());
    }
  }
}

}  // namespace
}  // namespace game::test
