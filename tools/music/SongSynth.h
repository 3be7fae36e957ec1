#pragma once
// Renders a score's two tracks: the band (drums, bass, keys, arpeggio, pad, risers) and the
// sung melody of both sides, played by the SoundFont's instruments and mixed as one.
#include "tools/music/Score.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tools::music {

/// Integrated loudness of the two tracks summed, and the ceiling of their samples before encoding.
inline constexpr double kTargetLufs = -14.0;
inline constexpr double kCeilingDb = -2.0;

struct SongTracks {
  std::vector<float> instrumental;  ///< stereo interleaved, 48 kHz
  std::vector<float> vocals;        ///< mono, 48 kHz
};

/// Frames (samples per channel) of a song's tracks: its bars plus two seconds of tail.
size_t SongFrames(const Score& score);
/// Both tracks, mixed and mastered together. Nothing and `error` set when the synthesizer fails.
std::optional<SongTracks> RenderSong(const Score& score, std::string& error);
/// Band and melody in one stereo clip exactly the score's bars long, the tail folded onto the
/// start so the clip loops without a seam (the menu tune).
std::optional<std::vector<float>> RenderLoop(const Score& score, std::string& error);
/// The melody alone, mono, without reverb or echo and with clipped releases: each note starts
/// out of near silence, so its onsets can be checked against the charts.
std::optional<std::vector<float>> RenderDryVocals(const Score& score, std::string& error);

}  // namespace tools::music
