#pragma once
// What the game's rules do differently for one song. Every per-song, per-stage and per-series case
// of the rules is a row of one table (SongRules.cpp): a song id or id range, a stage or a series tag,
// and the traits it gives. Code asks by meaning (IsTutorial(id), SongRules::Of(song).Has(...)),
// never by a quoted id; "what does song X do?" is answered by reading the table.
#include <cstdint>
#include <string_view>

#include "game/core/SongData.h"

namespace game {

/// One thing a song, stage or series does differently; the table gives each song a set of them.
enum class SongTrait : std::uint64_t {
  // The run
  Tutorial = 1ull << 0,                   ///< the tutorial: one easy chart, stop and rewind on a miss, no bar camera
  BuiltInMusic = 1ull << 1,               ///< music and charts are built-in resources, not a music bundle
  CountdownLeavesNotesHidden = 1ull << 2,  ///< the song fades its notes in itself after the countdown
  // Chart variants (how a chart's eight lanes are split between the sides)
  SpecialChart = 1ull << 3,         ///< player on lanes 4–7 by lane, not by section
  SpecialChartOnHard = 1ull << 4,   ///< the same, on the hard chart only
  MirroredSpecialChart = 1ull << 5, ///< player on lanes 0–3 by lane
  HalfLaneChart = 1ull << 6,        ///< each section's singer takes one half of the lanes
  GlyphChart = 1ull << 7,           ///< half-lane reading with note kinds, events and mate sections
  // Chart reading
  ReadsHardChart = 1ull << 8,        ///< every difficulty reads the song's hard chart
  PlayerNotesOnly = 1ull << 9,       ///< the player's notes alone, thinned to 100 ms, no opponent pauses
  MateSingsTogether = 1ull << 10,    ///< "Mate Sing" notes are sung by both players; opponent alt poses come from events
  MateSectionPoses = 1ull << 11,     ///< the opponent's alt pose follows each section's "mateSection"
  PlayerSectionsKeepFirstPlayer = 1ull << 12,  ///< "mateSection" never hands the player's own sections over
  NoNearFraming = 1ull << 13,        ///< crowded special sections keep the far framing
  // Stage events
  TypedEventRows = 1ull << 14,      ///< old-style typed rows from the "events" asset
  ShiftedEventRows = 1ull << 15,    ///< typed rows count from the stage set-up: +4000 ms
  LateEventRows = 1ull << 16,       ///< two late typed rows come 500 ms later again
  ChartMemberEvents = 1ull << 17,   ///< named events from the chart's own "events" member
  TagEvents = 1ull << 18,           ///< named events from the "events" asset of the series
  BundleEvents = 1ull << 19,        ///< story or named events from the music bundle's "events" asset
  ChartEntryEvents = 1ull << 20,    ///< event entries inside the chart's sections
  // Camera and characters
  NoSideCamera = 1ull << 21,        ///< the camera does not follow the singing side
  CameraFollowsSinger = 1ull << 22, ///< two players: the camera follows whichever sings
  TwoPlayerLights = 1ull << 23,     ///< two players: the lane lights tell the players apart
  SecondOpponentAltPoses = 1ull << 24,  ///< a second opponent takes the alternative poses while the first idles
  ShiftedEventEnds = 1ull << 25,    ///< shifted typed rows move their end time too
  // Stage set-up and the stage camera
  BuiltInStage = 1ull << 26,        ///< the stage is a built-in resource, not a stage bundle
  PerspectiveCamera = 1ull << 27,   ///< the stage camera draws in perspective
  FixedCamera = 1ull << 28,         ///< the stage camera never follows the sides left and right
  BallStage = 1ull << 29,           ///< the bouncing-ball stage: zooms near and far instead of moving sideways
  FinaleCamera = 1ull << 30,        ///< the finale's camera: its own side positions and a slow deep zoom
  WideCameraReturn = 1ull << 31,    ///< a camera return widens on to 70 degrees
  DuetCamera = 1ull << 32,          ///< two players: the camera frames the duet on side moves
  CameraThingCloseUp = 1ull << 33,  ///< the camera cue closes in on the player
  CameraThingSetsView = 1ull << 34, ///< the camera cue sets the field of view it carries
  HeroStartPose = 1ull << 35,       ///< the player opens in its "Start" pose
  PartnerIdleAtStart = 1ull << 36,  ///< the partner's idle restarts with the song
  OldStyleEvents = 1ull << 37,      ///< old-style event song: the stage's named children are bound for them
  StageScripted = 1ull << 38,       ///< the stage's named children are bound for scripted events
  SkinsOnRequest = 1ull << 39,      ///< the stage's own characters wear a shop skin only when the song asks
  PartnerAlwaysDressed = 1ull << 40, ///< a stage partner wears the chosen partner skin
  BarePartnerDressed = 1ull << 41,  ///< an active stage partner without a look of its own wears the skin
  HeroDressedWhenBare = 1ull << 42, ///< a stage player without a look of its own wears the chosen skin
  CostumeChange = 1ull << 43,       ///< the characters change costume during the song
  OpensWithSecondLook = 1ull << 44, ///< opponent and player open in the second looks of their arrays
  OpponentTransformed = 1ull << 45, ///< the opponent opens transformed
  OpponentSteppedAside = 1ull << 46, ///< an opponent entrance also moves it aside, small, and stops the side camera
  OpponentKeepsLook = 1ull << 47,   ///< "nobody" entrances leave the opponent's look on
  SecondOpponentUnscripted = 1ull << 48, ///< the second opponent's machine is not bound for events
  OpponentsBob = 1ull << 49,        ///< the two opponents bob in counter-phase
  OpponentCircles = 1ull << 50,     ///< the second opponent circles on an ellipse, the partner sways
  SceneMaskAtStart = 1ull << 51,    ///< the scene's drifting props start with the song
  RisingBackdrop = 1ull << 52,      ///< the stage's "builds" rise endlessly
  SkinnedBackdropFar = 1ull << 53,  ///< a dressed player pushes the background far back and large
  BackdropStaysNear = 1ull << 54,   ///< ... except on this stage
  DodgeHoldsAfterClick = 1ull << 55, ///< a touched dodge prompt waits out its time instead of restarting it
  OpponentsTakeNotesInTurn = 1ull << 56,  ///< two opponents: a note's alternative flag picks whose machine runs, both for notes sung together
  IdleLoopsOnBars = 1ull << 57,     ///< the characters' idle loops are held to the song's bars
  OpponentIdleUnaligned = 1ull << 58,  ///< the opponent's idle loop runs free (the player's stays on the bars)
  ShortControllerSuffix = 1ull << 59,  ///< stage controller names end in "_sprite", not "_assets_sprite"
};

constexpr SongTrait operator|(SongTrait a, SongTrait b) {
  return static_cast<SongTrait>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}

/// The traits one song has.
class SongTraits {
 public:
  constexpr SongTraits() = default;
  constexpr explicit SongTraits(std::uint64_t bits) : bits_(bits) {}
  constexpr bool Has(SongTrait trait) const { return (bits_ & static_cast<std::uint64_t>(trait)) != 0; }

 private:
  std::uint64_t bits_ = 0;
};

/// How a chart's entries are split between the sides.
enum class ChartVariant { Normal, Special, Special2, Half, Glyph };

class SongRules {
 public:
  /// The traits of a song: every row that matches its id, stage and series tag.
  static SongTraits Of(const SongData& song);
  /// The traits a song id alone gives (rows of a stage or a tag are left out).
  static SongTraits OfId(std::string_view songId);
  static SongTraits OfId(int songId);
  /// How the song's charts are read (a difficulty may decide it: see SpecialChartOnHard).
  static ChartVariant VariantOf(const SongData& song);
  /// The numeric value of a song id; 0 when it is not a whole decimal number.
  static int NumericId(std::string_view songId);
};

/// The tutorial song.
inline bool IsTutorial(std::string_view songId) { return SongRules::OfId(songId).Has(SongTrait::Tutorial); }
inline bool IsTutorial(int songId) { return SongRules::OfId(songId).Has(SongTrait::Tutorial); }

}  // namespace game
