#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"
#include "tools/video/StoryClips.h"

namespace {

using engine::VideoClip;

// Each clip the pipeline makes decodes with the engine at 720 x 405, 30 frames a second, every frame
// of it, and a frame is not one flat colour (something was drawn).
TEST(StoryClipsTest, EveryClipDecodesWholeAtTheStageSize) {
  const auto settings = tools::video::StoryClipSettings();
  EXPECT_EQ(settings.width, 720);
  EXPECT_EQ(settings.height, 405);
  EXPECT_EQ(settings.framesPerSecond, 30);
  for (const auto& story : tools::video::StoryClips()) {
    SCOPED_TRACE(story.name);
    auto bytes = tools::video::EncodeWebm(settings, story.frames, story.draw);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    auto clip = VideoClip::FromMemory(std::move(bytes.value()), story.name);
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    EXPECT_EQ(clip.value()->width(), 720);
    EXPECT_EQ(clip.value()->height(), 405);
    EXPECT_EQ(clip.value()->frameCount(), story.frames);
    EXPECT_NEAR(clip.value()->length(), story.frames / 30.0, 0.002);
    EXPECT_GE(clip.value()->length(), 2.0);
    EXPECT_LE(clip.value()->length(), 6.0);

    auto decoder = engine::VideoDecoder::Open(clip.value());
    ASSERT_TRUE(decoder.ok());
    std::vector<std::uint8_t> rgba(720 * 405 * 4);
    int decoded = 0;
    for (;;) {
      auto next = decoder.value()->Next();
      ASSERT_TRUE(next.ok()) << next.error().message;
      if (!next.value()) break;
      if (++decoded == story.frames / 2) decoder.value()->Convert(rgba.data(), 720 * 4);
    }
    EXPECT_EQ(decoded, story.frames);
    int spread = 0;
    for (std::size_t p = 0; p < rgba.size(); p += 4) spread = std::max(spread, std::abs(rgba[p] - rgba[0]));
    EXPECT_GT(spread, 60);
  }
}

// The stage bundle the build packed holds the rival stage's story clips, and each decodes. A bundle
// cache made before the clips existed (content reused from an older build) has none to check.
TEST(StoryClipsTest, TheRivalStageBundleHoldsItsStoryClips) {
  const std::filesystem::path file = std::filesystem::path(VANTU_BUNDLE_CACHE_DIR) / "scene37_rival";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no content built";
  auto bundle = engine::AssetBundle::LoadFromFile(file);
  ASSERT_NE(bundle, nullptr);
  if (!bundle->Contains("Stage/scene37/story_0")) GTEST_SKIP() << "content made before the video clips";
  for (const auto& story : tools::video::StoryClips()) {
    if (!story.inBundle) continue;
    EXPECT_EQ(bundle->KindOf(story.name), engine::AssetKind::Video) << story.name;
    const auto clip = bundle->LoadAsset<const VideoClip>(story.name);
    ASSERT_NE(clip, nullptr) << story.name;
    EXPECT_EQ(clip->frameCount(), story.frames);
  }
}

}  // namespace
