#include "game/content/SongRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/content/ChartFixtures.h"

namespace game::test {
namespace {

// What the rules ask of the catalogue's songs, read off the one table.
TEST(SongRules, AnswersTheCatalogueSongs) {
  using enum SongTrait;
  struct Case {
    SongData song;
    ChartVariant variant;
    std::vector<SongTrait> has;
    std::vector<SongTrait> hasNot;
  };
  const Case cases[] = {
      {Song("1001", "-easy", "", "scene1"), ChartVariant::Normal, {Tutorial, NoSideCamera, BuiltInMusic}, {BundleEvents}},
      {Song("1002", "", "chapter1-7", "scene1"), ChartVariant::Normal, {BuiltInMusic}, {Tutorial, NoSideCamera}},
      {Song("1012", "", "chapter1-7", "scene7"), ChartVariant::Normal, {}, {BuiltInMusic, TypedEventRows}},
      {Song("1020", "", "smoker", "scene7"), ChartVariant::Half, {ShiftedEventRows, ShiftedEventEnds}, {}},
      {Song("1034", "-easy", "cartoon", "scene15"), ChartVariant::Special, {}, {NoNearFraming}},
      {Song("1052", "-easy"), ChartVariant::Normal, {SpecialChartOnHard}, {}},
      {Song("1052", "-hard"), ChartVariant::Special, {}, {}},
      {Song("1055", "-hard", "", "scene27"), ChartVariant::Special2, {NoNearFraming}, {}},
      {Song("1067", "-hard", "shade", "scene13"), ChartVariant::Normal, {TypedEventRows}, {ShiftedEventRows}},
      {Song("1090", "-hard", "new", "scene37"), ChartVariant::Glyph, {ReadsHardChart, BundleEvents, LateEventRows},
       {ChartMemberEvents}},
      {Song("1110", "", "new", "scene37"), ChartVariant::Glyph, {ReadsHardChart, BundleEvents}, {ChartEntryEvents}},
      {Song("1144", "", "glyph", "scene38"), ChartVariant::Glyph, {ChartMemberEvents, BundleEvents}, {ReadsHardChart}},
      {Song("1172", "", "glyph", "scene40"), ChartVariant::Glyph, {ChartEntryEvents}, {ChartMemberEvents}},
      // Traits never share a place in the set: the two-opponent songs do not load a built-in stage.
      {Song("1192", "", "glyph", "scene41"), ChartVariant::Glyph, {OpponentsTakeNotesInTurn}, {BuiltInStage}},
      {Song("1003", "", "chapter1-7", "scene1"), ChartVariant::Normal, {BuiltInStage}, {OpponentsTakeNotesInTurn}},
  };
  for (const Case& c : cases) {
    const SongTraits traits = SongRules::Of(c.song);
    EXPECT_EQ(SongRules::VariantOf(c.song), c.variant) << c.song.SongID << c.song.Difficulty;
    for (SongTrait t : c.has) EXPECT_TRUE(traits.Has(t)) << c.song.SongID << " lacks trait " << static_cast<int>(t);
    for (SongTrait t : c.hasNot) EXPECT_FALSE(traits.Has(t)) << c.song.SongID << " has trait " << static_cast<int>(t);
  }
}

// An id alone never picks up a stage's or a series' rows, and text that is not a whole number is
// no song of any range.
TEST(SongRules, IdsAloneAndMalformedIds) {
  EXPECT_TRUE(IsTutorial("1001"));
  EXPECT_TRUE(IsTutorial(1001));
  EXPECT_FALSE(IsTutorial("1001 "));
  EXPECT_FALSE(IsTutorial("x1001"));
  EXPECT_FALSE(SongRules::OfId("1002").Has(SongTrait::BuiltInMusic));
  EXPECT_TRUE(SongRules::OfId("99999").Has(SongTrait::GlyphChart)) << "open-ended ranges reach new songs";
  EXPECT_EQ(SongRules::NumericId("12a"), 0);
}

}  // namespace
}  // namespace game::test
