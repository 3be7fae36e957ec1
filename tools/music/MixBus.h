#pragma once
// The mix of a song's two tracks: loudness measured as the game plays them (libebur128), bus
// compression, an echo, and the compressor and limiter linked across both tracks.
#include <span>
#include <vector>

namespace tools::music {

struct Loudness {
  double lufs = -70;  ///< integrated loudness
  double peakDb = -120;  ///< sample peak in dBFS
};

/// Integrated loudness and sample peak of interleaved audio at 48 kHz (1 or 2 channels).
Loudness Measure(std::span<const float> samples, int channels);

/// A feed-forward RMS compressor on stereo audio: above `thresholdDb` the level rises by 1/`ratio`.
void CompressBus(std::vector<float>& stereo, double thresholdDb, double ratio, double attackMs, double releaseMs);

/// A feedback echo on mono audio: `delayMs`, `feedback` per repeat, `mix` of the wet signal,
/// the repeats darkened by a low-pass.
void Echo(std::vector<float>& mono, double delayMs, double feedback, double mix);

/// Multiplies every sample by a gain in dB.
void Gain(std::vector<float>& samples, double db);

/// Masters the two tracks as one: the band (stereo) and the voice (mono, heard on both
/// sides) are summed as the game sums them; a compressor and a look-ahead limiter follow that
/// sum, and the gain they find is applied to both tracks alike, so the sum reaches `targetLufs`
/// and no sample of the sum or of either track passes `ceilingDb`.
void MasterLinked(std::vector<float>& band, std::vector<float>& voice, double targetLufs, double ceilingDb);

/// The sum of the two tracks as the game plays them, stereo interleaved.
std::vector<float> SumTracks(std::span<const float> band, std::span<const float> voice);

}  // namespace tools::music
