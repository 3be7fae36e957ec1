#pragma once
// Renders a score's two tracks: the band (drums, bass, chord pad) and the sung melody of both sides.
#include "tools/music/Score.h"

#include <cstddef>
#include <vector>

namespace tools::music {

/// Frames (samples per channel) of a song's tracks: its bars plus two seconds of tail.
size_t SongFrames(const Score& score);
/// The band, stereo interleaved at 48 kHz.
std::vector<float> RenderInstrumental(const Score& score);
/// The melody, mono at 48 kHz: one tone per note starting on the note's sample, silent between.
std::vector<float> RenderVocals(const Score& score);
/// Band and melody mixed, stereo, exactly the score's bars long with the tail folded onto the
/// start, so the clip loops without a seam (the menu tune).
std::vector<float> RenderLoop(const Score& score);

}  // namespace tools::music
