// The "StartVideo" event on a small stage: the stage's story clip plays on its "Quad" behind the
// black "VideoMask", the second value puts it away behind a black flash, and a stage without one of
// the parts warns and stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Materials.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"
#include "game/content/JsonSong.h"
#include "game/stage/StoryData.h"
#include "tests/game/stage/DirectorFixture.h"
#include "tests/game/stage/EventProbes.h"

namespace game::test {
namespace {

using engine::GameObject;

// Two clips, so that the first value of the event has something to choose between: index 0 and
// index 1.
constexpr const char* kStoryData =
    R"({"type": "StoryData", "videoClips": [], "MidvideoClips": ["Video/defeat_0", "Video/defeat_2"]})";
constexpr const char* kVideoMask = R"({"name": "VideoMask", "active": false, "components": [
    {"type": "SpriteRenderer", "color": [0, 0, 0, 1]}, {"type": "VideoPlayer"}]})";
constexpr const char* kQuad = R"({"name": "Quad", "active": false, "components": [
    {"type": "SpriteRenderer", "drawMode": "Stretched", "size": [1, 1]}]})";

// The fixture stage, its root carrying `rootComponents` and `extra` children added.
std::string VideoStage(const std::string& rootComponents, const std::vector<std::string>& extra) {
  std::string json = StageJson("scene37_rival", true, true, true, false);
  // Inserts the component list just before the first "children" key, which is taken to be the
  // root's. The fixture text must contain that key in this exact spelling, as replace throws on
  // the npos of a failed find.
  if (!rootComponents.empty())
    json.replace(json.find(R"(, "children")"), 0, R"(, "components": [)" + rootComponents + "]");
  // Cuts the closing "]}" of the children array and the root; the return line puts it back after
  // the extra children. Each extra brings a leading comma, so the fixture's own array must not be
  // empty.
  json.erase(json.size() - 2);
  for (const std::string& child : extra) json += ",\n    " + child;
  return json + "]}";
}

// JsonSong is reset before the stage is built and again when the scene goes, so that its shared
// state does not pass from one test or case to the next.
struct VideoScene {
  StageScene scene;
  explicit VideoScene(const std::string& stage) {
    JsonSong::Reset();
    scene.Build(StageScene::Song("1110", "scene37", "rival"), stage);
  }
  ~VideoScene() { JsonSong::Reset(); }
  void Play(const std::string& first, const std::string& second) {
    scene.director->StoryEvents(0, "", "StartVideo", first, second);
  }
  GameObject* Stage(const std::string& path) const { return scene.Stage(path); }
  // Must covers the object here, not the component: a mask without a player gives null, and the
  // caller wraps the result itself.
  engine::VideoPlayer* Player() const { return Must(Stage("VideoMask"))->GetComponent<engine::VideoPlayer>(); }
  engine::SpriteRenderer* Renderer(const std::string& path) const {
    return Must(Must(Stage(path))->GetComponent<engine::SpriteRenderer>());
  }
};

TEST(StageVideo, TheQuadShowsTheStoryClipAndTheOtherValuePutsItAway) {
  VideoScene video(VideoStage(kStoryData, {kVideoMask, kQuad}));
  const auto* story = Must(Must(video.scene.director->ParentObj.Get())->GetComponent<StoryData>());
  ASSERT_EQ(story->MidvideoClips.size(), 2u);
  // With a null clip here, the later comparison with the player's clip could succeed on two nulls.
  for (const auto& clip : story->MidvideoClips) ASSERT_NE(clip.clip, nullptr) << clip.name;

  struct Row {
    std::string first;
    std::size_t clip;
  };
  // "7" is expected to pick index 1 just as "1" does. This is not a fall back to the last clip: in
  // the next test a one-clip list with "1" warns. The rows share one stage, so each starts from
  // what the row before put away.
  for (const Row& row : {Row{"0", 0}, Row{"1", 1}, Row{"7", 1}}) {
    SCOPED_TRACE("thingname " + row.first);
    video.Play(row.first, "0");
    engine::VideoPlayer* player = Must(video.Player());
    engine::SpriteRenderer* quad = video.Renderer("Quad");
    EXPECT_TRUE(video.Stage("VideoMask")->activeSelf());
    EXPECT_TRUE(video.Stage("Quad")->activeSelf());
    EXPECT_EQ(player->clip(), story->MidvideoClips[row.clip].clip);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(quad->material, engine::Materials::kVideo);
    EXPECT_EQ(quad->pictureSource.Get(), player);
    EXPECT_NE(player->picture(), nullptr) << "the first frame is on the quad at once";
    video.scene.driver.RunFor(0.5);
    EXPECT_NEAR(player->time(), 0.5, 0.05) << "the clip plays with the game";

    video.Play(row.first, "1");
    EXPECT_FALSE(video.Stage("VideoMask")->activeSelf());
    EXPECT_FALSE(video.Stage("Quad")->activeSelf());
    // The flash is checked at its middle, 0.3 s in, and again at 0.62 s, when it must be over. The
    // red channel tells a black flash from a white one.
    video.scene.driver.RunFor(0.3);
    EXPECT_NEAR(video.Renderer("Mask")->color.a, 1, 0.05) << "black at the turn of the flash";
    EXPECT_NEAR(video.Renderer("Mask")->color.r, 0, 0.05);
    video.scene.driver.RunFor(0.32);
    EXPECT_NEAR(video.Renderer("Mask")->color.a, 0, 0.05) << "then clear";
  }
}

// Each missing part is a warning naming the song, the event and the part; the stage is not blacked
// out by a mask with nothing to show on it.
TEST(StageVideo, AStageWithoutAPartWarnsAndStaysAsItWas) {
  const std::string maskWithoutPlayer = R"({"name": "VideoMask", "active": false, "components": [
      {"type": "SpriteRenderer"}]})";
  const std::string oneClip = R"({"type": "StoryData", "MidvideoClips": ["Video/defeat_1"]})";
  // The second clip has an entry in the list but nothing to load, so the warning must give the
  // clip's own path, not the index.
  const std::string lostClip = R"({"type": "StoryData", "MidvideoClips": ["Video/defeat_1", "Video/no_such_clip"]})";
  const struct {
    std::string stage, first, missing;
  } cases[] = {
      {VideoStage(kStoryData, {kQuad}), "0", "VideoMask"},
      {VideoStage(kStoryData, {kVideoMask}), "0", "Quad"},
      {VideoStage(kStoryData, {maskWithoutPlayer, kQuad}), "0", "video player"},
      {VideoStage("", {kVideoMask, kQuad}), "0", "MidvideoClips 0"},
      {VideoStage(oneClip, {kVideoMask, kQuad}), "1", "MidvideoClips 1"},
      {VideoStage(lostClip, {kVideoMask, kQuad}), "1", "Video/no_such_clip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    VideoScene video(c.stage);
    // Starts listening after the stage is built, so that warnings from the building cannot satisfy
    // the check.
    LogLines warnings;
    video.Play(c.first, "0");
    EXPECT_TRUE(warnings.Has({"1110", "StartVideo", c.missing}));
    // The case may have left the part out altogether, so a missing object is passed over.
    for (const char* part : {"VideoMask", "Quad"})
      if (GameObject* object = video.Stage(part)) {
        EXPECT_FALSE(object->activeSelf()) << part;
      }
    // The 0.7 s outlast the 0.62 s in which the other test sees the flash end, so it plays out on
    // the incomplete stage before the scene is destroyed.
    video.Play(c.first, "1");  // putting away what is there still works
    video.scene.driver.RunFor(0.7);
  }
}

}  // namespace
}  // namespace game::test
