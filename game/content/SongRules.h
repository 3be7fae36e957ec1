#pragma once
// What the game's rules do differently for one song. Every per-song, per-stage and per-series case
// of the rules is a row of one table (SongRules.cpp): a song id or id range, a stage or a series tag,
// and the traits it gives. Code asks by meaning (IsTutorial(id), SongRules::Of(song).Has(...)),
// never by a quoted id; "what does song X do?" is answered by reading the table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/core/SongData.h"

namespace game {

/// One thing a song, stage or series does differently; the table gives each song a set of them.
enum class SongTrait : std::uint8_t {
  // The run
  Tutorial,                   ///< the tutorial: one easy chart, stop and rewind on a miss, no bar camera
  BuiltInMusic,               ///< music and charts are built-in resources, not a music bundle
  CountdownLeavesNotesHidden,  ///< the song fades its notes in itself after the countdown
  // Chart variants (how a chart's eight lanes are split between the sides)
  SpecialChart,         ///< player on lanes 4–7 by lane, not by section
  SpecialChartOnHard,   ///< the same, on the hard chart only
  MirroredSpecialChart, ///< player on lanes 0–3 by lane
  HalfLaneChart,        ///< each section's singer takes one half of the lanes
  GlyphChart,           ///< half-lane reading with note kinds, events and mate sections
  // Chart reading
  ReadsHardChart,        ///< every difficulty reads the song's hard chart
  PlayerNotesOnly,       ///< the player's notes alone, thinned to 100 ms, no opponent pauses
  MateSingsTogether,    ///< "Mate Sing" notes are sung by both players; opponent alt poses come from events
  MateSectionPoses,     ///< the opponent's alt pose follows each section's "mateSection"
  PlayerSectionsKeepFirstPlayer,  ///< "mateSection" never hands the player's own sections over
  NoNearFraming,        ///< crowded special sections keep the far framing
  // Stage events
  TypedEventRows,      ///< old-style typed rows from the "events" asset
  ShiftedEventRows,    ///< typed rows count from the stage set-up: +4000 ms
  LateEventRows,       ///< two late typed rows come 500 ms later again
  ChartMemberEvents,   ///< named events from the chart's own "events" member
  TagEvents,           ///< named events from the "events" asset of the series
  BundleEvents,        ///< story or named events from the music bundle's "events" asset
  ChartEntryEvents,    ///< event entries inside the chart's sections
  ZoomCuesHoldZoom,    ///< "Add Camera Zoom" cues always give the small held zoom, whatever they carry
  ZoomSetCuesZoom,     ///< "Set Cam Zoom" cues zoom the camera instead of darkening the stage
  LightOnFirstLayer,   ///< "Light" cues flash the stage's first colour layer
  MaskStaysOnStageCue, ///< an old-style stage cue fades the stage's mask in and leaves it
  RedLightShow,        ///< the director's mask pulses red from half the song on
  ShowTimeDarkening,   ///< the stage's black layer darkens at the song's show times
  OpponentRisesWithHealth, ///< the opponent stands higher the more health the player has
  PartnerEntersOnCue,  ///< the partner's "anim1" / "anim2" cues also bring it on stage / to its place
  // Camera and characters
  NoSideCamera,        ///< the camera does not follow the singing side
  CameraFollowsSinger, ///< two players: the camera follows whichever sings
  TwoPlayerLights,     ///< two players: the lane lights tell the players apart
  SecondOpponentAltPoses,  ///< a second opponent takes the alternative poses while the first idles
  ShiftedEventEnds,    ///< shifted typed rows move their end time too
  // Stage set-up and the stage camera
  BuiltInStage,        ///< the stage is a built-in resource, not a stage bundle
  PerspectiveCamera,   ///< the stage camera draws in perspective
  FixedCamera,         ///< the stage camera never follows the sides left and right
  BallStage,           ///< the bouncing-ball stage: zooms near and far instead of moving sideways
  FinaleCamera,        ///< the finale's camera: its own side positions and a slow deep zoom
  WideCameraReturn,    ///< a camera return widens on to 70 degrees
  DuetCamera,          ///< two players: the camera frames the duet on side moves
  CameraThingCloseUp,  ///< the camera cue closes in on the player
  CameraThingSetsView, ///< the camera cue sets the field of view it carries
  HeroStartPose,       ///< the player opens in its "Start" pose
  PartnerIdleAtStart,  ///< the partner's idle restarts with the song
  OldStyleEvents,      ///< old-style event song: the stage's named children are bound for them
  StageScripted,       ///< the stage's named children are bound for scripted events
  SkinsOnRequest,      ///< the stage's own characters wear a shop skin only when the song asks
  PartnerAlwaysDressed, ///< a stage partner wears the chosen partner skin
  BarePartnerDressed,  ///< an active stage partner without a look of its own wears the skin
  HeroDressedWhenBare, ///< a stage player without a look of its own wears the chosen skin
  CostumeChange,       ///< the characters change costume during the song
  OpensWithSecondLook, ///< opponent and player open in the second looks of their arrays
  OpponentTransformed, ///< the opponent opens transformed
  OpponentSteppedAside, ///< an opponent entrance also moves it aside, small, and stops the side camera
  OpponentKeepsLook,   ///< "nobody" entrances leave the opponent's look on
  SecondOpponentUnscripted, ///< the second opponent's machine is not bound for events
  OpponentsBob,        ///< the two opponents bob in counter-phase
  OpponentCircles,     ///< the second opponent circles on an ellipse, the partner sways
  SceneMaskAtStart,    ///< the scene's drifting props start with the song
  RisingBackdrop,      ///< the stage's "builds" rise endlessly
  SkinnedBackdropFar,  ///< a dressed player pushes the background far back and large
  BackdropStaysNear,   ///< ... except on this stage
  DodgeHoldsAfterClick, ///< a touched dodge prompt waits out its time instead of restarting it
  OpponentsTakeNotesInTurn,  ///< two opponents: a note's alternative flag picks whose machine runs, both for notes sung together
  IdleLoopsOnBars,     ///< the characters' idle loops are held to the song's bars
  OpponentIdleUnaligned,  ///< the opponent's idle loop runs free (the player's stays on the bars)
  ShortControllerSuffix,  ///< stage controller names end in "_sprite", not "_assets_sprite"
  // Menus
  FirstAfterTutorial,  ///< the song the result panel's next button leads to from the tutorial
  SeriesDefeatClip,    ///< a defeat plays the series' clip for 3 s before the revive offer
  StageDefeatClip,     ///< a defeat plays the stage's clip for 2 s before the revive offer
  Count  ///< the number of traits (not a trait)
};

/// The traits one song has: a set with a place for each trait, so a new trait never shares one.
class SongTraits {
 public:
  constexpr SongTraits() = default;
  constexpr SongTraits(SongTrait trait) { Add(trait); }  // NOLINT: a trait is a set of one
  constexpr bool Has(SongTrait trait) const {
    const auto n = static_cast<unsigned>(trait);
    return (words_[n / 64] >> (n % 64) & 1u) != 0;
  }
  constexpr SongTraits& operator|=(SongTraits other) {
    for (std::size_t i = 0; i < kWords; ++i) words_[i] |= other.words_[i];
    return *this;
  }

 private:
  static constexpr std::size_t kWords = 2;
  static_assert(static_cast<std::size_t>(SongTrait::Count) <= kWords * 64, "more traits than the set holds");
  constexpr void Add(SongTrait trait) {
    const auto n = static_cast<unsigned>(trait);
    words_[n / 64] |= std::uint64_t{1} << (n % 64);
  }
  std::uint64_t words_[kWords] = {};
};

constexpr SongTraits operator|(SongTraits a, SongTraits b) { return a |= b; }
constexpr SongTraits operator|(SongTrait a, SongTrait b) { return SongTraits(a) | SongTraits(b); }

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
