#pragma once
// Test sounds: sine tones encoded to OGG Vorbis with libvorbisenc, and ramps for sample checks.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace audiotest {

/// Interleaved samples of a sine at `hz`, amplitude 0.5, the same on every channel.
std::vector<float> Sine(double hz, int rate, int channels, double seconds);
/// Encodes interleaved samples to OGG Vorbis bytes.
std::vector<std::byte> EncodeOgg(const std::vector<float>& samples, int channels, int rate);
/// A fresh empty folder under the system's temporary folder, removed by the caller when done.
std::filesystem::path MakeTempDir();

}  // namespace audiotest
