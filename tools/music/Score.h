#pragma once
// A song's score: tempo, harmony, band patterns, and the phrases the two sides sing, laid out in bars.
// Charts and both audio tracks are made from the same score, so every note sits on the music.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tools::music {

enum class Side { Opponent, Player };

/// How much of the band plays in a bar.
enum class Band { Full, Light, None };

/// One sung note, placed on the song's beat grid.
struct ScoreNote {
  double beat = 0;       ///< beats from the start of the song (multiple of a quarter beat)
  int lane = 0;          ///< 0 Left, 1 Down, 2 Up, 3 Right
  double holdBeats = 0;  ///< 0 for a tap
  int degree = 0;        ///< scale degree from the key's root, 7 per octave, may be negative
  Side side = Side::Opponent;
  int level = 0;         ///< 0 every chart, 1 from the normal chart up, 2 the hardest chart only
};

struct Bar {
  Side side = Side::Opponent;  ///< whose section the bar is
  Band band = Band::Full;
  bool sung = false;           ///< a phrase of the form covers the bar (it may still be silent)
};

struct Score {
  std::string name;                 ///< lower-case song name, also the chart title
  double bpm = 120;
  double speed = 2;                 ///< the chart's "speed" member
  int key = 57;                     ///< MIDI note of the key's root
  std::vector<int> scale;           ///< semitones of the seven degrees
  std::vector<std::string> charts;  ///< difficulty suffixes written, easiest first ("-easy", "", "-hard")
  std::vector<int> chords;          ///< chord root degree per bar, cycled
  std::string kick, snare, hat, bass;  ///< sixteen steps per bar: 'x' hit, 'o' open hat / bass octave, '.' rest
  std::vector<Bar> bars;
  std::vector<ScoreNote> notes;     ///< sorted by beat
  std::string output;               ///< resource folder or clip path, "Songs/<name>" by default
  bool mixed = false;               ///< one looping file with the melody mixed in (the menu tune)

  /// Length of one beat in ms.
  double BeatMs() const { return 60000.0 / bpm; }
  /// Song time of a beat in ms.
  double BeatToMs(double beat) const { return beat * BeatMs(); }
  /// MIDI pitch of a scale degree, `octaves` above the key.
  double Pitch(int degree, int octaves) const;
};

/// Reads a score from its JSON source; on failure returns nothing and sets `error`.
std::optional<Score> ParseScore(const nlohmann::ordered_json& source, std::string& error);

}  // namespace tools::music
