#pragma once
// Encodes float PCM into an Ogg Vorbis file with libvorbisenc; the same input gives the same bytes.
#include <filesystem>
#include <span>
#include <string>

namespace tools {

struct OggSettings {
  int channels = 1;          ///< 1 or 2; stereo samples are interleaved L, R
  int sampleRate = 48000;    ///< Hz
  float quality = 0.2f;      ///< libvorbisenc VBR quality, -0.1 … 1
  int serial = 1;            ///< Ogg stream serial number (fixed, so output is reproducible)
};

/// Encodes `samples` (interleaved, nominally −1 … 1) to Ogg Vorbis bytes; empty on failure.
std::string EncodeOgg(std::span<const float> samples, const OggSettings& settings);
/// Encodes and writes the file, creating parent folders; returns an error text, empty on success.
std::string WriteOgg(const std::filesystem::path& path, std::span<const float> samples, const OggSettings& settings);

}  // namespace tools
