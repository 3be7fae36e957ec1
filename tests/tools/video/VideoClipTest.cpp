#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/platform/Settings.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/video/ColourClip.h"

namespace {

using engine::VideoClip;

// Whatever the bytes, making a clip gives a clip or an error, and a clip that was accepted plays
// to its end or stops with a warning: cut short anywhere, bytes flipped, or not a video at all.
TEST(VideoClipTest, DamagedOrForeignBytesAreRefusedOrPlayWithoutHarm) {
  const std::vector<std::uint8_t> good = videotest::ColourClip(12);
  std::vector<std::vector<std::uint8_t>> inputs = {{}, {0x1a, 0x45, 0xdf, 0xa3}, std::vector<std::uint8_t>(4096, 0xff)};
  for (std::size_t cut : {8u, 40u, 100u, 200u, 400u}) {
    if (cut < good.size()) inputs.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  inputs.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3));
  std::mt19937 random(7);
  for (int round = 0; round < 24; ++round) {
    std::vector<std::uint8_t> flipped = good;
    for (int n = 0; n < 6; ++n) flipped[random() % flipped.size()] ^= 0x5a;
    inputs.push_back(std::move(flipped));
  }

  engine::HeadlessDriver driver;
  driver.SetFrameStep(0.05);
  int refused = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto clip = VideoClip::FromMemory(inputs[i], "input " + std::to_string(i));
    if (!clip) {
      EXPECT_NE(clip.error().message.find("input " + std::to_string(i)), std::string::npos);
      ++refused;
      continue;
    }
    auto* player = engine::GameObject::Create("player")->AddComponent<engine::VideoPlayer>();
    player->SetClip(clip.value());
    if (player->Play()) driver.Step(40);
    // A damaged stamp may stretch the clip; a player still going has not passed its end.
    if (player->isPlaying()) {
      EXPECT_LT(player->time(), player->length()) << "input " << i;
    }
    engine::Object::Destroy(player->gameObject());
  }
  EXPECT_GE(refused, 8);  // at least the foreign bytes and the cuts before the first frame
}

// A frame is written into exactly its rows: widths that are not a multiple of the converter's
// vector block (360 = 22.5 blocks of 16 pixels, 90, 34) leave the bytes after the last row alone.
TEST(VideoClipTest, ConvertingAFrameWritesNothingPastItsPixels) {
  for (const int width : {360, 90, 34}) {
    const int height = 40;
    auto clip = VideoClip::FromMemory(videotest::ColourClip(1, 10, width, height), "odd width");
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    auto decoder = engine::VideoDecoder::Open(clip.value());
    ASSERT_TRUE(decoder.ok()) << decoder.error().message;
    auto first = decoder.value()->Next();
    ASSERT_TRUE(first.ok() && first.value().has_value());
    constexpr std::uint8_t kGuard = 0xA5;
    const std::size_t pixels = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> rgba(pixels + 256, kGuard);
    decoder.value()->Convert(rgba.data(), width * 4);
    std::size_t touched = 0;
    for (std::size_t i = pixels; i < rgba.size(); ++i) touched += rgba[i] != kGuard;
    EXPECT_EQ(touched, 0u) << "width " << width;
    const std::uint8_t* last = rgba.data() + pixels - 4;  // the last pixel: the first colour
    EXPECT_NEAR(last[0], videotest::kColours[0].r, 24) << "width " << width;
    EXPECT_NEAR(last[1], videotest::kColours[0].g, 24) << "width " << width;
  }
}

TEST(VideoClipTest, AFrameLargerThanTheImageLimitIsRefused) {
  const std::vector<std::uint8_t> clip = videotest::ColourClip(2, 10, 64, 48);
  ASSERT_TRUE(engine::Settings::Apply("image_max_pixels=3072"));  // 64 x 48 exactly
  EXPECT_TRUE(VideoClip::FromMemory(clip, "at the limit").ok());
  ASSERT_TRUE(engine::Settings::Apply("image_max_pixels=3071"));
  auto refused = VideoClip::FromMemory(clip, "past the limit");
  engine::Settings::Reset();
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("image_max_pixels"), std::string::npos);
}

// A stage bundle's video entry loads as a clip, and a prefab's VideoPlayer finds it by name with
// its fields.
TEST(VideoClipTest, ABundleEntryFeedsThePrefabPlayer) {
  TempDir dir;
  const std::string prefab = R"({"name": "stage", "children": [{"name": "VideoMask", "components": [
      {"type": "VideoPlayer", "clip": "story_0", "isLooping": true, "playOnAwake": true}]}]})";
  const engine::BundleAsset assets[] = {
      {"story_0", engine::AssetKind::Video, videotest::ColourClip(), ""},
      {"stage", engine::AssetKind::Prefab, std::vector<std::uint8_t>(prefab.begin(), prefab.end()), ""}};
  std::string error;
  ASSERT_TRUE(engine::PackAssetBundle(dir.path() / "scene", assets, &error)) << error;
  auto bundle = engine::AssetBundle::LoadFromFile(dir.path() / "scene");
  ASSERT_NE(bundle, nullptr);
  const auto clip = bundle->LoadAsset<const VideoClip>("story_0");
  ASSERT_NE(clip, nullptr);
  EXPECT_DOUBLE_EQ(clip->length(), 0.6);
  EXPECT_EQ(bundle->LoadAsset<const VideoClip>("stage"), nullptr);  // another kind

  engine::GameObject* stage = bundle->LoadAsset<engine::Prefab>("stage")->Instantiate();
  ASSERT_NE(stage, nullptr);
  auto* player = stage->transform()->Find("VideoMask")->gameObject()->GetComponent<engine::VideoPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->clip(), clip);
  EXPECT_TRUE(player->isLooping);
  EXPECT_TRUE(player->isPlaying());  // played on awake
}

}  // namespace
