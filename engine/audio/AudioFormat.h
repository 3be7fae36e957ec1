#pragma once
// The one format the mixer runs at: every clip is converted to it when it is loaded.

namespace engine {

/// Sample frames per second of the mixer, its devices and every decoded clip.
inline constexpr int kMixRate = 48000;
/// Interleaved channels per frame (left, right).
inline constexpr int kMixChannels = 2;

}  // namespace engine
