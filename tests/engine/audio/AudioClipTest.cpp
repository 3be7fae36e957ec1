/*
 * Checks how AudioClip turns OGG files, memory buffers and raw samples into interleaved stereo at
 * 48 kHz, and what it gives for input it cannot use. The sounds are synthesised: a sine is
 * encoded, decoded again and measured by length, zero crossings and RMS, since a lossy codec rules
 * out comparing it with its source sample by sample. Resampling is checked on raw samples instead,
 * where exact values can be expected. The failure tests swap the log's sink through ErrorLines and
 * count one error line per refused input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "OggFixture.h"
#include "engine/platform/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Collects the log's error lines for the life of the object.
class ErrorLines {
 public:
  // The sink captures this, so the object has to stay where it was built until the destructor puts
  // the previous sink back.
  ErrorLines() {
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) lines.emplace_back(text);
    });
  }
  ~ErrorLines() { Log::SetSink(previous_); }
  std::vector<std::string> lines;

 private:
  Log::Sink previous_;
};

// Sign changes of the left channel: twice the frequency per second of a clean tone.
int ZeroCrossings(const AudioClip& clip) {
  // Samples are interleaved, so 2 * i is the left sample of frame i. Zero counts as positive, and
  // a clip of fewer than two frames gives 0.
  int count = 0;
  for (int64_t i = 1; i < clip.samples(); ++i) {
    if ((clip.data()[2 * (i - 1)] < 0) != (clip.data()[2 * i] < 0)) ++count;
  }
  return count;
}

// Creates the parent folders first because ofstream does not. The stream closes on return, so a
// load that follows sees the whole file.
void WriteFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct DecodeCase {
  int rate;
  int channels;
  double seconds;
  int64_t expectedFrames;  // at 48 kHz
};

class AudioClipDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AudioClipDecode, DecodedSineHasTheLengthAndPitchAtTheMixRate) {
  const DecodeCase c = GetParam();
  const auto bytes = audiotest::EncodeOgg(audiotest::Sine(441.0, c.rate, c.channels, c.seconds), c.channels, c.rate);
  const auto clip = AudioClip::LoadMemory(bytes, "sine");
  ASSERT_TRUE(clip);
  // The count must be exact although the codec is lossy: half a second at 22050 Hz is 11025 frames
  // in and 24000 out.
  EXPECT_EQ(clip->samples(), c.expectedFrames);
  EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(c.expectedFrames) / 48000.0);
  // The tone keeps its pitch through resampling: 441 Hz crosses zero 882 times a second.
  EXPECT_NEAR(ZeroCrossings(*clip), 882 * c.seconds, 4);
  // Mono reaches both ears alike; the tone is neither lost nor clipped (RMS of 0.5 sin is 0.354).
  double sum = 0;
  for (int64_t i = 0; i < clip->samples(); ++i) {
    EXPECT_FLOAT_EQ(clip->data()[2 * i], clip->data()[2 * i + 1]);
    sum += clip->data()[2 * i] * clip->data()[2 * i];
  }
  EXPECT_NEAR(std::sqrt(sum / static_cast<double>(clip->samples())), 0.354, 0.02);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique,
// hence milliseconds rather than a decimal point: 0.75 s of stereo gives Stereo48000Hz_750ms.
std::string DecodeName(const ::testing::TestParamInfo<DecodeCase>& info) {
  const DecodeCase& c = info.param;
  return std::string(c.channels == 1 ? "Mono" : "Stereo") + std::to_string(c.rate) + "Hz_" +
         std::to_string(static_cast<int>(c.seconds * 1000)) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioClipDecode,
                         ::testing::Values(DecodeCase{48000, 1, 1.0, 48000}, DecodeCase{48000, 2, 0.75, 36000},
                                           DecodeCase{44100, 1, 1.0, 48000}, DecodeCase{22050, 2, 0.5, 24000}),
                         DecodeName);

TEST(AudioClip, FileAndMemoryDecodeAlike) {
  const auto dir = audiotest::MakeTempDir();
  const auto bytes = audiotest::EncodeOgg(audiotest::Sine(300.0, 48000, 2, 0.2), 2, 48000);
  WriteFile(dir / "tone.ogg", bytes);
  const auto fromFile = AudioClip::LoadFile((dir / "tone.ogg").string());
  const auto fromMemory = AudioClip::LoadMemory(bytes, "tone");
  ASSERT_TRUE(fromFile);
  ASSERT_TRUE(fromMemory);
  // Has to stop the test on a mismatch, because the comparison below reads as many samples from
  // the second clip as the first one holds.
  ASSERT_EQ(fromFile->samples(), fromMemory->samples());
  EXPECT_TRUE(std::equal(fromFile->data(), fromFile->data() + 2 * fromFile->samples(), fromMemory->data()));
  std::filesystem::remove_all(dir);
}

TEST(AudioClip, ResamplesByLinearInterpolation) {
  // Two frames at 24 kHz become four at 48 kHz: every other one lies halfway between its neighbours.
  const std::vector<float> stereo = {0.0f, 1.0f, 0.5f, -1.0f};
  const auto clip = AudioClip::FromSamples(stereo, 2, 24000, "ramp");
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->samples(), 4);
  // The step is 0.5 input frames. Output frame 1 reads at 0.5: left 0 + 0.5 * 0.5 = 0.25, right 1
  // - 2 * 0.5 = 0. Frame 3 reads at 1.5, past the last input frame, so that frame is held.
  const std::vector<float> expected = {0.0f, 1.0f, 0.25f, 0.0f, 0.5f, -1.0f, 0.5f, -1.0f};
  EXPECT_EQ(std::vector<float>(clip->data(), clip->data() + 8), expected);
}

// The whole-buffer linear interpolation a clip is defined by, for checking the block-wise one.
std::vector<float> ReferenceResample(const std::vector<float>& stereo, int rate) {
  const auto inFrames = static_cast<int64_t>(stereo.size() / 2);
  // Rounds to the nearest frame: 20011 frames at 44100 Hz come to 21780.68, so 21781 are made.
  const auto outFrames = static_cast<int64_t>(std::llround(static_cast<double>(inFrames) * 48000 / rate));
  std::vector<float> out(static_cast<size_t>(outFrames) * 2);
  const double step = static_cast<double>(rate) / 48000;
  for (int64_t j = 0; j < outFrames; ++j) {
    const double at = static_cast<double>(j) * step;
    const int64_t i = std::min(static_cast<int64_t>(at), inFrames - 1);
    // The last input frame has no successor, so it is blended with itself and comes out unchanged.
    const int64_t next = std::min(i + 1, inFrames - 1);
    // Subtracted in double and narrowed last. The block test compares floats for equality, so
    // another order of operations here can fail it by a rounding step.
    const auto frac = static_cast<float>(at - static_cast<double>(i));
    for (int c = 0; c < 2; ++c) {
      const float a = stereo[static_cast<size_t>(i * 2 + c)];
      const float b = stereo[static_cast<size_t>(next * 2 + c)];
      out[static_cast<size_t>(j * 2 + c)] = a + (b - a) * frac;
    }
  }
  return out;
}

TEST(AudioClip, ResamplingInBlocksMatchesTheWholeBufferAcrossBlockEdges) {
  // Long enough to span several decode blocks, with a length that leaves a partial last block.
  std::vector<float> stereo(2 * 20011);
  // The phase moves on with each float, not each frame, so left and right differ and swapped
  // channels would show.
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = std::sin(static_cast<float>(i) * 0.37f) * 0.8f;
  // The first three rates step by less than one input frame per output frame. The last two step by
  // 2 and 4, so they skip input frames and must still land on the right one after a block edge.
  for (const int rate : {44100, 22050, 32000, 96000, 192000}) {
    SCOPED_TRACE(rate);
    const auto clip = AudioClip::FromSamples(stereo, 2, rate, "blocks");
    ASSERT_TRUE(clip);
    const std::vector<float> expected = ReferenceResample(stereo, rate);
    ASSERT_EQ(clip->samples() * 2, static_cast<int64_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), clip->data()));
  }
}

TEST(AudioClip, UnreadableInputGivesNoClipAndAnErrorLine) {
  const auto dir = audiotest::MakeTempDir();
  const std::vector<std::byte> garbage(4096, std::byte{0x5a});
  WriteFile(dir / "garbage.ogg", garbage);
  const auto valid = audiotest::EncodeOgg(audiotest::Sine(300.0, 48000, 1, 3.0), 1, 48000);
  // Three seconds of sound make the stream long enough that losing its last 100 bytes still leaves
  // audio to decode.
  const std::vector<std::byte> truncated(valid.begin(), valid.end() - 100);

  // Installed once the input is ready, so the count below covers the loads alone.
  ErrorLines errors;
  EXPECT_FALSE(AudioClip::LoadFile((dir / "missing.ogg").string()));
  EXPECT_FALSE(AudioClip::LoadFile((dir / "garbage.ogg").string()));
  EXPECT_FALSE(AudioClip::LoadMemory({}, "empty"));
  // An Ogg page header takes at least 27 bytes, so 20 bytes end inside the first one.
  EXPECT_FALSE(AudioClip::LoadMemory(std::vector<std::byte>(valid.begin(), valid.begin() + 20), "header only"));
  EXPECT_FALSE(AudioClip::FromSamples(std::vector<float>{0.0f}, 0, 48000, "no channels"));
  // Counted before the truncated stream is loaded, so whether that load logs anything does not
  // matter here.
  EXPECT_EQ(errors.lines.size(), 5u);
  // A stream cut short yields what was decoded before the cut.
  const auto partial = AudioClip::LoadMemory(truncated, "truncated");
  ASSERT_TRUE(partial);
  EXPECT_GT(partial->samples(), 0);
  // The full tone would be 144000 frames, so the clip must be shorter than that but not empty.
  EXPECT_LT(partial->samples(), 3 * 48000);
  std::filesystem::remove_all(dir);
}

TEST(AudioClip, LoadClipFindsBuiltInResourcesByPathWithoutExtension) {
  const auto dir = audiotest::MakeTempDir();
  const auto tone = audiotest::EncodeOgg(audiotest::Sine(880.0, 48000, 1, 0.25), 1, 48000);
  WriteFile(dir / "res" / "Sounds" / "beep.ogg", tone);
  // A decodable file next to the root, not in it. When "../outside" gives no clip below, a missing
  // or broken file cannot be the reason.
  WriteFile(dir / "outside.ogg", tone);
  Resources::SetRoot(dir / "res");

  const auto clip = LoadClip("Sounds/beep");
  ASSERT_TRUE(clip);
  // A quarter of a second at 48 kHz.
  EXPECT_EQ(clip->samples(), 12000);
  ErrorLines errors;
  EXPECT_FALSE(LoadClip("Sounds/none"));
  EXPECT_FALSE(LoadClip("../outside"));
  EXPECT_EQ(errors.lines.size(), 2u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
