#pragma once
// Plays timed MIDI events through the SoundFont's sampled instruments (libfluidsynth), offline,
// into a stereo buffer: the same events always give the same samples.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tools::music {

/// The SoundFont the songs are rendered with (MuseScore General Lite, MIT licence).
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";

struct MidiEvent {
  enum class Kind { Program, Control, NoteOn, NoteOff };
  size_t frame = 0;  ///< 48 kHz sample frame the event takes effect at
  Kind kind = Kind::NoteOn;
  int channel = 0;
  int a = 0, b = 0;  ///< program (and bank in b) / controller and value / key and velocity
};

struct RenderSettings {
  bool reverb = true;        ///< the synthesizer's reverb (sends set per channel with controller 91)
  bool chorus = false;       ///< its chorus (controller 93)
  double releaseScale = 1;   ///< scales every voice's release (below 1 for a dry, clipped line)
};

/// Renders `events` (any order; equal frames keep their order) over `frames` frames, stereo
/// interleaved at 48 kHz. Nothing and `error` set when the SoundFont does not load.
std::optional<std::vector<float>> RenderMidi(std::vector<MidiEvent> events, size_t frames, const RenderSettings& settings,
                                             std::string& error);

/// The SoundFont in use: $VANTU_SOUNDFONT when set, else kDefaultSoundFont.
std::string SoundFontPath();

}  // namespace tools::music
