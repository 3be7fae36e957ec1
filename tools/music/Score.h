#pragma once
// A song's score: tempo, harmony, the band's parts section by section, and the phrases the two
// sides sing, laid out in bars. Charts and both audio tracks are made from the same score, so
// every note sits on the music.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tools::music {

enum class Side { Opponent, Player };

/// How a chart lays the two sides on its lanes. Plain: each section is its singer's, on lanes
/// 0-3. Half: each section is marked for one side (its "playerSection"), whose notes take lanes
/// 0-3; the other side's notes in it take lanes 4-7.
enum class ChartLayout { Plain, Half };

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
  int phrase = 0;        ///< index of the form block that sings it
};

/// What the band plays in one part of the song (intro, verse, chorus, ...). Step patterns have
/// sixteen steps per bar: 'x' a hit, 'o' an open hat or the bass an octave up, '-' holds the
/// note before, '.' rests.
struct Style {
  std::string name;
  std::vector<int> chords;  ///< chord root degree per bar, cycled from the part's first bar
  std::string kick, snare, hat, bass, keys, arp;
  bool pad = true;          ///< a sustained chord under the bar
  bool lift = false;        ///< a noise riser leads into the part
  bool ending = false;      ///< one last chord struck on the downbeat and left to ring
};

struct Bar {
  Side side = Side::Opponent;   ///< whose section the bar is
  Side owner = Side::Opponent;  ///< whom the chart marks the section for (a half-lane chart may name the other side)
  Band band = Band::Full;
  bool sung = false;           ///< a phrase of the form covers the bar (it may still be silent)
  int style = 0;               ///< index into Score::styles
  int styleBar = 0;            ///< bars since the part began, for its chord cycle
  int chord = 0;               ///< chord root degree
  bool fill = false;           ///< the last bar before another part: the drums fill its last beat
  bool crash = false;          ///< the first bar of a new part: a crash on its downbeat
};

/// Where a song's stage event rows are written, each a source the chart reader reads them from.
enum class EventSource {
  None,
  TypedAsset,    ///< the music bundle's "events" asset as old-style typed rows, counted from the stage set-up
  NamedAsset,    ///< the "events" asset as {"song": {"events": [[time, [[name, first, second]]]]}}
  SectionAsset,  ///< the "events" asset as {"song": {"notes": [{"entries": [[time, 0, name, first, second]]}]}}
  ChartMember,   ///< every chart's own "events" member, in the named form
  ChartEntries,  ///< entries [time, 0, name, first, second] inside the chart's sections
};

/// One stage event row, placed on the song's beat grid. A named row uses `name`, `first` and
/// `second`; a typed row its `type`, the three controller names and `asset`.
struct EventRow {
  double beat = 0;  ///< beats from the start of the music
  std::string name, first, second;
  int type = 0;
  std::string enemy, hero, mate, asset;
  double endBeat = -1;  ///< a typed row's end, when it has one
};

/// General MIDI programs of the band and the two voices (the drum kit is bank 128).
struct Instruments {
  int kit = 0, bass = 33, keys = 4, arp = 8, pad = 89, opponent = 80, player = 81;
};

struct Score {
  std::string name;                 ///< lower-case song name, also the chart title
  double bpm = 120;
  double speed = 2;                 ///< the chart's "speed" member
  int key = 57;                     ///< MIDI note of the key's root
  std::vector<int> scale;           ///< semitones of the seven degrees
  std::vector<std::string> charts;  ///< difficulty suffixes written, easiest first ("-easy", "", "-hard")
  std::vector<Style> styles;
  Instruments instruments;
  std::vector<Bar> bars;
  std::vector<ScoreNote> notes;     ///< sorted by beat
  int phrases = 0;                  ///< number of sung form blocks
  std::string output;               ///< resource folder or clip path, "Songs/<name>" by default
  bool mixed = false;               ///< one looping file with the melody mixed in (the menu tune)
  bool duet = false;                ///< the player doubles the opponent (no answering rule)
  bool practice = false;            ///< the tutorial: its chart is held to the writing rules only
  ChartLayout layout = ChartLayout::Plain;
  EventSource eventSource = EventSource::None;
  std::vector<EventRow> events;     ///< in the order they are written, each at or after the one before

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
