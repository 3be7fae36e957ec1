/*
 * Makes the sounds and folders the audio tests work on. Sine gives interleaved floats, EncodeOgg
 * turns such floats into OGG bytes through the tools' own writer, and MakeTempDir gives a place to
 * write them.
 */
#include "OggFixture.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>

#include "tools/common/OggWriter.h"

namespace audiotest {

std::vector<float> Sine(double hz, int rate, int channels, double seconds) {
  // Rounded, so a product that lands just under a whole number does not lose a frame.
  const auto frames = static_cast<size_t>(std::llround(seconds * rate));
  std::vector<float> out(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    // The phase is worked out from the frame index each time, so no error builds up over a long
    // tone.
    const auto value = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
  }
  return out;
}

std::vector<std::byte> EncodeOgg(const std::vector<float>& samples, int channels, int rate) {
  tools::OggSettings settings;
  settings.channels = channels;
  settings.sampleRate = rate;
  // Fixed for all tests; the encoding is lossy, so decoded samples only come near the input.
  settings.quality = 0.4f;
  const std::string encoded = tools::EncodeOgg(samples, settings);
  const auto* begin = reinterpret_cast<const std::byte*>(encoded.data());
  // Copies by size, since the encoded string holds binary data with zero bytes in it.
  return std::vector<std::byte>(begin, begin + encoded.size());
}

std::filesystem::path MakeTempDir() {
  std::random_device random;
  // The random number keeps the folders of separate tests and runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("vantu-audio-" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace audiotest
