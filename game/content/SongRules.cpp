/*
 * Turns a song's id, stage and series tag into a set of traits, and that set into the way its
 * charts are read. Collect walks the table and unites the traits of the rows that match; Of gives
 * it the whole song, while OfId gives it an id alone. VariantOf builds on Of and picks one variant
 * by priority. The table is constant and no result is cached, so calls may come in any order and
 * each one scans every row.
 */
#include "game/content/SongRules.h"

#include <charconv>
#include <limits>

namespace game {

namespace {

using enum SongTrait;

// Equals what NumericId gives for an unreadable id. The id ranges in the table start at 1001, so
// such a song gets only the rows of its stage and tag.
constexpr int kAnyId = 0;
constexpr int kLastId = std::numeric_limits<int>::max();

// A row applies to the songs whose id lies in [first, last] (kAnyId: every id), on the stage
// `scene` and in the series `tag` (empty: any).
struct SongRule {
  // Both ends are inclusive, so a row for one song repeats its id. When first is kAnyId, last is
  // not looked at.
  int first = kAnyId;
  int last = kAnyId;
  std::string_view scene;
  std::string_view tag;
  SongTraits traits;
};

// Row order has no effect, since traits are only ever added: id 1083 gathers HeroDressedWhenBare,
// PartnerAlwaysDressed, TypedEventRows, OldStyleEvents, PerspectiveCamera and GlyphChart from five
// rows. No row can take a trait away, so an exception needs a split range, as 1002 to 1034 and
// 1036 to 1085 leave out 1035. A new id above the listed ones still gets the rows that run to
// kLastId.
constexpr SongRule kRules[] = {
    // first  last     scene      tag       traits
    {1001, 1001, "", "", Tutorial | NoSideCamera},
    {1002, 1034, "", "", PartnerAlwaysDressed},
    {1002, kLastId, "", "", HeroDressedWhenBare},
    {1033, 1033, "", "", TypedEventRows | CostumeChange},
    {1034, 1034, "", "", SpecialChart | BallStage},
    {1036, 1085, "", "", PartnerAlwaysDressed},
    {1051, 1053, "", "", SpecialChartOnHard},
    {1055, 1055, "", "", MirroredSpecialChart},
    {1063, 1063, "", "", TypedEventRows | OldStyleEvents},
    {1066, 1066, "", "", TypedEventRows | OldStyleEvents},
    {1067, 1067, "", "", TypedEventRows | OldStyleEvents | OpensWithSecondLook},
    {1074, 1075, "", "", TypedEventRows | OldStyleEvents | OpponentKeepsLook},
    {1076, 1076, "", "", TypedEventRows | OldStyleEvents | OpponentSteppedAside},
    {1079, 1079, "", "", TypedEventRows | OldStyleEvents | OpponentTransformed},
    {1081, 1081, "", "", PerspectiveCamera},
    {1082, 1084, "", "", TypedEventRows | OldStyleEvents},
    {1083, 1083, "", "", PerspectiveCamera},
    {1083, kLastId, "", "", GlyphChart},
    {1085, 1127, "", "", ReadsHardChart},
    {1085, kLastId, "", "", PerspectiveCamera | StageScripted | SkinsOnRequest},
    {1085, kLastId, "", "", IdleLoopsOnBars | ShortControllerSuffix},
    {1086, kLastId, "", "", BundleEvents},
    {1098, 1098, "", "", CountdownLeavesNotesHidden},
    {1109, 1109, "", "", NoSideCamera | FixedCamera | CameraThingSetsView},
    {1113, 1113, "", "", HeroStartPose | CameraThingCloseUp},
    {1114, 1114, "", "", SecondOpponentUnscripted},
    {1126, 1126, "", "", PlayerSectionsKeepFirstPlayer | CameraFollowsSinger | TwoPlayerLights | DuetCamera |
                             PartnerIdleAtStart},
    {1127, 1127, "", "", NoSideCamera | FixedCamera | CameraThingSetsView},
    {1128, kLastId, "", "", WideCameraReturn},
    {1140, 1145, "", "", FixedCamera},
    {1144, 1144, "", "", ChartMemberEvents},
    {1145, 1145, "", "", PlayerNotesOnly},
    {1161, 1163, "", "", ChartMemberEvents},
    {1161, 1161, "", "", FixedCamera},
    {1163, 1163, "", "", FixedCamera},
    {1164, 1164, "", "", TagEvents},
    {1165, 1165, "", "", ChartMemberEvents},
    {1169, 1170, "", "", MateSectionPoses | SecondOpponentAltPoses | OpponentsBob},
    {1172, 1172, "", "", OpponentCircles},
    {1172, kLastId, "", "", ChartEntryEvents},
    {1174, 1175, "", "", SceneMaskAtStart},
    {1176, 1176, "", "", FixedCamera},
    {1178, 1178, "", "", SceneMaskAtStart},
    {1191, 1195, "", "", ChartMemberEvents},
    {1191, kLastId, "", "", BarePartnerDressed},
    {1192, 1192, "", "", MateSingsTogether | MateSectionPoses | OpponentsTakeNotesInTurn},
    {1193, 1193, "", "", DodgeHoldsAfterClick},
    {1194, 1194, "", "", MateSingsTogether | MateSectionPoses | OpponentsTakeNotesInTurn},
    {1192, 1192, "", "", OpponentIdleUnaligned},
    {1194, 1194, "", "", OpponentIdleUnaligned},
    {1196, 1196, "", "", TwoPlayerLights},
    {1197, 1197, "", "", FinaleCamera},
    {1199, 1199, "", "", FixedCamera},
    {1029, 1032, "", "", RedLightShow},
    {1039, 1039, "", "", ShowTimeDarkening},
    {kAnyId, kAnyId, "scene8", "", OpponentRisesWithHealth},
    {1161, 1161, "", "", PartnerEntersOnCue},
    {1164, 1165, "", "", ZoomCuesHoldZoom},
    {1169, 1171, "", "", ZoomCuesHoldZoom},
    {1171, 1171, "", "", LightOnFirstLayer},
    {1172, kLastId, "", "", ZoomSetCuesZoom},
    {1180, 1183, "", "", ZoomCuesHoldZoom},
    {1190, 1190, "", "", ZoomCuesHoldZoom},
    {1192, 1192, "", "", ZoomCuesHoldZoom},
    {1197, 1197, "", "", ZoomCuesHoldZoom},
    {kAnyId, kAnyId, "scene1", "", BuiltInMusic | BuiltInStage},
    {kAnyId, kAnyId, "scene14", "", RisingBackdrop},
    {kAnyId, kAnyId, "scene24", "", BackdropStaysNear},
    {kAnyId, kAnyId, "scene27", "", NoNearFraming},
    {kAnyId, kAnyId, "scene37", "", LateEventRows},
    {kAnyId, kAnyId, "scene38", "", MaskStaysOnStageCue},
    {kAnyId, kAnyId, "scene44", "", ShiftedEventRows},
    {kAnyId, kAnyId, "", "smoker", HalfLaneChart | ShiftedEventRows | ShiftedEventEnds | PerspectiveCamera},
    {kAnyId, kAnyId, "", "glyph", GlyphChart},
    {kAnyId, kAnyId, "", "blocks", PerspectiveCamera | SkinnedBackdropFar},
    {kAnyId, kAnyId, "", "rainbow", PerspectiveCamera},
    {1002, 1002, "", "", FirstAfterTutorial},
    {kAnyId, kAnyId, "", "rainbow", SeriesDefeatClip},
    {kAnyId, kAnyId, "scene44", "", StageDefeatClip},
    {kAnyId, kAnyId, "scene45", "", StageDefeatClip},
};

bool IdMatches(const SongRule& rule, int id) {
  return rule.first == kAnyId || (id >= rule.first && id <= rule.last);
}

SongTraits Collect(int id, std::string_view scene, std::string_view tag, bool idOnly) {
  SongTraits traits;
  for (const SongRule& rule : kRules) {
    // A row with no id, stage or tag would reach every song through Of, yet OfId would still leave
    // it out here.
    if (idOnly && (rule.first == kAnyId || !rule.scene.empty() || !rule.tag.empty())) continue;
    if (!IdMatches(rule, id)) continue;
    // Whole names are compared, so "scene1" does not match a song on "scene14".
    if (!rule.scene.empty() && rule.scene != scene) continue;
    if (!rule.tag.empty() && rule.tag != tag) continue;
    traits |= rule.traits;
  }
  return traits;
}

}  // namespace

int SongRules::NumericId(std::string_view songId) {
  int id = 0;
  const auto [end, error] = std::from_chars(songId.data(), songId.data() + songId.size(), id);
  // The end check refuses trailing characters: "1034" gives 1034, "1034b" gives 0. Empty text and
  // a number too large for int report an error and also give 0.
  return error == std::errc() && end == songId.data() + songId.size() ? id : 0;
}

SongTraits SongRules::Of(const SongData& song) {
  return Collect(NumericId(song.SongID), song.SongScene, song.tag, false);
}

SongTraits SongRules::OfId(std::string_view songId) { return OfId(NumericId(songId)); }

SongTraits SongRules::OfId(int songId) { return Collect(songId, {}, {}, true); }

ChartVariant SongRules::VariantOf(const SongData& song) {
  const SongTraits traits = Of(song);
  // The first match wins, because a song can hold several chart traits. A "smoker" song with id
  // 1090 has both HalfLaneChart and GlyphChart and is read as Half. Song 1052 is Special at
  // "-hard"; at other difficulties it falls through to the checks below.
  if (traits.Has(MirroredSpecialChart)) return ChartVariant::Special2;
  if (traits.Has(SpecialChart) || (traits.Has(SpecialChartOnHard) && song.Difficulty == "-hard"))
    return ChartVariant::Special;
  if (traits.Has(HalfLaneChart)) return ChartVariant::Half;
  if (traits.Has(GlyphChart)) return ChartVariant::Glyph;
  return ChartVariant::Normal;
}

}  // namespace game
