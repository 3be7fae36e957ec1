/*
 * Checks the store of clips decoded ahead of use: ClipPrefetch directly, with bytes under chosen
 * keys, and then through PrefetchClip and LoadClip on a file under the resource root. The store is
 * reached through static calls, so its entries outlive the code that started them until KeepOnly
 * drops them. Comparing clip pointers, not samples, shows that a decode was shared and not
 * repeated.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "OggFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipPrefetch.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {

std::vector<std::uint8_t> AsBytes(const std::vector<std::byte>& bytes) {
  // ClipPrefetch takes uint8_t where the fixture gives std::byte. The braces below build the
  // vector from a pointer range, copying the bytes.
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return {begin, begin + bytes.size()};
}

TEST(ClipPrefetch, DecodesAheadWhatADirectDecodeMakesAndKeepsItUntilLetGo) {
  const auto tone = audiotest::EncodeOgg(audiotest::Sine(440.0, 44100, 2, 1.5), 2, 44100);
  const auto direct = AudioClip::LoadMemory(tone, "tone");
  ASSERT_TRUE(direct);
  ClipPrefetch::Start("tone", AsBytes(tone), "tone");
  ClipPrefetch::Start("broken", std::vector<std::uint8_t>(64, 0x5a), "broken");
  // Holds as soon as a decode has been started under the key; nothing has waited for it yet.
  EXPECT_TRUE(ClipPrefetch::Has("tone"));

  const auto clip = ClipPrefetch::Get("tone");  // waits for the decode
  ASSERT_TRUE(clip);
  EXPECT_TRUE(ClipPrefetch::Ready("tone"));
  // Keeps the sample comparison below within both clips.
  ASSERT_EQ(clip->samples(), direct->samples());
  EXPECT_TRUE(std::equal(clip->data(), clip->data() + 2 * clip->samples(), direct->data()));
  EXPECT_EQ(ClipPrefetch::Get("tone"), clip) << "kept, shared";
  EXPECT_EQ(ClipPrefetch::Get("broken"), nullptr) << "a failed decode gives no clip";

  // A second start under a known key keeps the first decode.
  ClipPrefetch::Start("tone", {}, "tone");
  // The second start passed no bytes, which cannot decode, so getting the same pointer shows the
  // entry was not replaced.
  EXPECT_EQ(ClipPrefetch::Get("tone"), clip);

  const std::vector<std::string> keep = {"tone"};
  ClipPrefetch::KeepOnly(keep);
  EXPECT_FALSE(ClipPrefetch::Has("broken"));
  EXPECT_TRUE(ClipPrefetch::Ready("broken")) << "nothing to wait for under a key let go";
  EXPECT_EQ(ClipPrefetch::Get("broken"), nullptr);
  // An empty list lets everything go, so no entry of this test is left for the next one.
  ClipPrefetch::KeepOnly({});
  EXPECT_FALSE(ClipPrefetch::Has("tone"));
}

TEST(ClipPrefetch, ABuiltInClipPrefetchedIsWhatLoadClipReturnsUntilTheFileChanges) {
  const auto dir = audiotest::MakeTempDir();
  std::filesystem::create_directories(dir / "Songs");
  auto write = [&](double hz, double seconds) {
    const auto bytes = audiotest::EncodeOgg(audiotest::Sine(hz, 48000, 1, seconds), 1, 48000);
    // Truncates, so the shorter second version leaves no tail of the first. The stream closes when
    // the lambda returns, before anything reads the file.
    std::ofstream out(dir / "Songs" / "track.ogg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(330.0, 0.5);
  Resources::SetRoot(dir);

  const std::string key = PrefetchClip("Songs/track");
  ASSERT_FALSE(key.empty());
  const auto first = LoadClip("Songs/track");
  ASSERT_TRUE(first);
  EXPECT_EQ(LoadClip("Songs/track"), first) << "served by the decode made ahead";
  EXPECT_EQ(PrefetchClip("Songs/track"), key);
  // A clip that does not exist gives an empty key, not a null clip to find later.
  EXPECT_EQ(PrefetchClip("Songs/none"), "");

  // A file written anew is another key: it is decoded again, not served stale.
  write(330.0, 0.25);
  const auto changed = LoadClip("Songs/track");
  ASSERT_TRUE(changed);
  // The new file lasts 0.25 s, so 12000 frames; the stale decode would have 24000.
  EXPECT_EQ(changed->samples(), 12000);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
