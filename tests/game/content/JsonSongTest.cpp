/*
 * Builds small charts as JSON text, reads them through JsonSong and compares the notes, sections
 * and errors that come out. The rule tests hand their text straight to ReadChartText, often
 * through the Read helper, while two tests go through Jsonsong, which fetches the text itself from
 * a music bundle or from under the Resources root. Results land in static tables keyed by
 * SongJsonName, and a name that is already there is not replaced. A test that reads several charts
 * under one name therefore calls ResetRegistry::ResetAll between the reads.
 */
#include "game/content/JsonSong.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/platform/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/SceneManager.h"
#include "game/content/DataManager.h"
#include "tests/game/content/ChartFixtures.h"

namespace game {
namespace {

using test::Chart;
using test::Notes;
using test::Section;
using test::Song;
using test::Times;
using test::TimesWhere;

// Note_Who is true for a player note and false for an opponent note; the order of the table is
// kept.
std::vector<float> PlayerTimes(const std::vector<NoteData>& notes) {
  return TimesWhere(notes, [](const NoteData& n) { return n.Note_Who; });
}
std::vector<float> OpponentTimes(const std::vector<NoteData>& notes) {
  return TimesWhere(notes, [](const NoteData& n) { return !n.Note_Who; });
}

// Reads `chart` for `data` and returns its table; fails the test when the read fails.
std::vector<NoteData> Read(SongData data, const std::string& chart) {
  // EXPECT is used because a fatal ASSERT needs a function that returns void. The message is only
  // evaluated when the check fails, which is when error holds a value.
  const auto error = JsonSong::ReadChartText(data, chart);
  EXPECT_FALSE(error) << error->Message();
  return Notes(data.SongJsonName);
}

TEST(JsonSongTest, NormalChartKeepsOneHalfAndOrdersBothSidesByTime) {
  SongData data = Song("1002", "-hard");
  const std::string chart = Chart(Section(false, "[1000,0,0],[1500,5,0],[2000,1,151]") + "," +
                                  Section(true, "") + "," +  // an empty bar
                                  Section(true, "[500,2,150],[2000,3,0],[3000,1,0]", ",\"altPose\":true"));
  // The calls return an optional error, so false means the chart was read.
  ASSERT_FALSE(JsonSong::ReadChartText(data, chart));

  const auto& record = DataManager::SongMainDic.at("song-hard");
  EXPECT_EQ(record->SongName, "Title");
  EXPECT_FLOAT_EQ(record->SongBPM, 120);
  EXPECT_FLOAT_EQ(record->Speed, 2.5f);

  const auto notes = Notes("song-hard");
  // Lane 5 is dropped; the player's 2000 repeats the opponent's 2000 and is dropped too.
  EXPECT_EQ(Times(notes), (std::vector<float>{500, 1000, 2000, 3000}));
  EXPECT_EQ(PlayerTimes(notes), (std::vector<float>{500, 3000}));
  // Index is the place in the merged, time-ordered table, counted after the dropped notes are gone
  // and not per side: the four notes here get 0 to 3.
  for (std::size_t k = 0; k < notes.size(); ++k) EXPECT_EQ(notes[k].Index, static_cast<int>(k));
  // The tap limit is pinned from both sides: a hold of 150 becomes 0, while the 151 below stays
  // 151.
  EXPECT_EQ(notes[0].Note_Continued, 0) << "a hold of 150 ms is a tap";
  EXPECT_EQ(notes[2].Note_Continued, 151);
  EXPECT_TRUE(notes[0].Note_Altanmi);
  EXPECT_FALSE(notes[1].Note_Altanmi);

  // The empty bar keeps its slot, so three bars in the text give three sections and positions
  // still match the chart. A name that was not read gives null rather than an empty list.
  const auto* sections = JsonSong::SectionsOf("song-hard");
  ASSERT_NE(sections, nullptr);
  ASSERT_EQ(sections->size(), 3u);
  EXPECT_FALSE((*sections)[0].isBpmNull);
  EXPECT_TRUE((*sections)[1].isBpmNull);
  EXPECT_EQ(JsonSong::SectionsOf("song-easy"), nullptr);
}

TEST(JsonSongTest, ThinningKeepsTheGapOfTheDifficultyOnEachSide) {
  struct Case {
    const char* difficulty;
    std::string entries;  // one player section
    // Times left after thinning. In the second row 1150 stays because a distance equal to the gap
    // of 150 is enough. In the first row 100 is dropped for being too near 0, yet 120 stays, so
    // the gap is not a minimum distance between the survivors.
    std::vector<float> kept;
  };
  const Case cases[] = {
      {"-hard", "[0,0,0],[100,1,0],[120,2,0],[300,3,0]", {0, 120, 300}},
      {"-hard", "[1000,0,0],[1150,1,0]", {1000, 1150}},
      {"", "[1000,0,0],[1200,1,0],[1250,2,0]", {1000, 1250}},
      {"-easy", "[1000,0,0],[1300,1,0],[1400,2,0],[1800,3,0]", {1000, 1400, 1800}},
      {"-hard", "[1000,0,600],[1500,1,0],[1700,2,0]", {1000, 1700}},  // inside the hold
      {"-hard", "[300,0,0],[0,1,0],[100,2,0]", {0, 300}},              // sorted before thinning
  };
  for (const Case& c : cases) {
    // Rows with the same difficulty share a chart name, and a name is filled once; without the
    // reset a later row would see the notes of an earlier one.
    engine::ResetRegistry::ResetAll();
    const auto notes = Read(Song("1002", c.difficulty), Chart(Section(true, c.entries)));
    EXPECT_EQ(Times(notes), c.kept) << c.difficulty << " " << c.entries;
  }
}

// SongDiff works from the song and TuningOf from the difficulty suffix, and for song 1002 both
// must give the same gap. The empty suffix is the normal difficulty, and "-extreme" shares the
// numbers of "-hard".
TEST(JsonSongTest, DifficultySelectsSpeedAndGap) {
  struct Case {
    const char* difficulty;
    float speed, gap;
  };
  for (const Case& c : {Case{"-easy", 9, 350}, Case{"", 11, 250}, Case{"-hard", 13, 150}, Case{"-extreme", 13, 150}}) {
    EXPECT_EQ(JsonSong::SongDiff(Song("1002", c.difficulty)), c.gap) << c.difficulty;
    EXPECT_EQ(JsonSong::TuningOf(c.difficulty).moveSpeed, c.speed) << c.difficulty;
    EXPECT_EQ(JsonSong::TuningOf(c.difficulty).gap, c.gap) << c.difficulty;
  }
}

TEST(JsonSongTest, OpponentReturnsToIdleAfterLongRestsAndItsLastNotes) {
  struct Case {
    std::string entries;  // one opponent section
    // Times of the notes that carry End_Note. In the first row the rests of 300 ms set no mark,
    // while the 1400 ms between 600 and 2000 marks 600, the note before the rest.
    std::vector<float> ends;
  };
  const Case cases[] = {
      // A rest of 1400 ms after 600; the last note of the working list (2300) and the latest (2600).
      {"[0,0,0],[300,1,0],[600,2,0],[2000,3,0],[2300,0,0],[2600,1,0]", {600, 2300, 2600}},
      {"[0,0,0]", {0}},                // a single note is only the latest
      {"[0,0,0],[100,1,0]", {0}},      // the second is thinned away
  };
  for (const Case& c : cases) {
    engine::ResetRegistry::ResetAll();
    const auto notes = Read(Song("1002"), Chart(Section(false, c.entries)));
    EXPECT_EQ(TimesWhere(notes, [](const NoteData& n) { return n.End_Note; }), c.ends) << c.entries;
  }
  // With player notes alone the opponent's list is empty, so marking its last notes has to cope
  // with having none.
  engine::ResetRegistry::ResetAll();
  EXPECT_EQ(Times(Read(Song("1002"), Chart(Section(true, "[0,0,0],[500,1,0]")))), (std::vector<float>{0, 500}))
      << "a chart without opponent notes reads";
}

// The lane half decides the singer here, whatever side the section names. For 1034 the player gets
// lanes 4 and 5 at 1000 and lane 6 at 3000, and the opponent gets lanes 0 and 1 at 1000 and lane 2
// at 3000. Each side has two notes at 1000 and ends with one.
TEST(JsonSongTest, SpecialVariantsSplitTheChartByHalves) {
  // 1034: the player sings lanes 4-7; 1055 the other way round.
  const std::string chart = Chart(Section(true, "[1000,4,150],[1000,0,150],[1000,5,0],[1000,1,0]") + "," +
                                  Section(false, "[3000,2,0],[3000,6,400]"));
  const auto special = Read(Song("1034", "-hard"), chart);
  EXPECT_EQ(PlayerTimes(special), (std::vector<float>{1000, 3000})) << "player duplicates go";
  EXPECT_EQ(OpponentTimes(special), (std::vector<float>{1000, 3000})) << "the opponent's stay, then thinning";
  // Lanes are folded to 0-3, so lane 4 gives type 0. Lane 5 at the same time would give type 1, so
  // this also shows that the duplicate written first is the one that stays.
  const NoteData& playerHold = *std::find_if(special.begin(), special.end(),
                                             [](const NoteData& n) { return n.Note_Who && n.Note_Reach == 1000; });
  EXPECT_EQ(playerHold.Note_Type, 0);
  EXPECT_EQ(playerHold.Note_Continued, 150) << "player holds are kept as written";
  for (const NoteData& n : special) {
    if (!n.Note_Who) {
      EXPECT_TRUE(n.Note_Overlap) << "each opponent note lies under a player note";
    }
  }

  engine::ResetRegistry::ResetAll();
  const auto special2 = Read(Song("1055", "-hard"), chart);
  // With the halves swapped, the lane 4 hold of 150 now belongs to the opponent. The same entry
  // that kept its length for 1034 loses it here.
  const NoteData& opponentHold = *std::find_if(special2.begin(), special2.end(),
                                               [](const NoteData& n) { return !n.Note_Who && n.Note_Reach == 1000; });
  EXPECT_EQ(opponentHold.Note_Type, 0);
  EXPECT_EQ(opponentHold.Note_Continued, 0) << "opponent holds of 150 ms become taps";
  EXPECT_EQ(PlayerTimes(special2), (std::vector<float>{1000, 3000}));
}

TEST(JsonSongTest, SpecialVariantMarksDenseSectionsExceptOnTheirOwnStage) {
  std::string dense;
  // Eleven notes from 1000 to 3000 in one section. Their spacing of 200 ms is wider than the hard
  // gap of 150, so thinning cannot make the section less dense. The second section holds a single
  // note as the contrast.
  for (int i = 0; i < 11; ++i) dense += (i ? "," : "") + ("[" + std::to_string(1000 + i * 200) + ",4,0]");
  const std::string chart = Chart(Section(true, dense) + "," + Section(true, "[9000,4,0]"));
  const auto near = Read(Song("1034"), chart);
  EXPECT_TRUE(near.front().Note_SpecialScene);
  EXPECT_FALSE(near.back().Note_SpecialScene);
  // The chart opens with (and only holds) player notes: there is no opponent note to hide, and the
  // read above still succeeded.

  engine::ResetRegistry::ResetAll();
  // Song, difficulty and chart text are as before; the scene is what switches the marks off.
  for (const NoteData& n : Read(Song("1034", "-hard", "", "scene27"), chart)) EXPECT_FALSE(n.Note_SpecialScene);
}

// The half is relative to the section's side. In the player section lane 1 goes to the player and
// lanes 5 and 6 to the opponent. In the opponent section lane 7 goes to the player and lanes 1 and
// 2 to the opponent, whose two notes at 3000 end as one.
TEST(JsonSongTest, HalfVariantTakesTheHalfOfEachSectionsSide) {
  const auto notes = Read(Song("1020", "-hard", "smoker"),
                          Chart(Section(true, "[1000,1,0],[1000,6,0],[2000,5,0]") + "," +
                                Section(false, "[3000,1,0],[3000,7,0],[3000,2,0]")));
  EXPECT_EQ(PlayerTimes(notes), (std::vector<float>{1000, 3000}));
  EXPECT_EQ(OpponentTimes(notes), (std::vector<float>{1000, 2000, 3000}));
  const NoteData& lane7 = *std::find_if(notes.begin(), notes.end(),
                                        [](const NoteData& n) { return n.Note_Who && n.Note_Reach == 3000; });
  EXPECT_EQ(lane7.Note_Type, 3);
}

TEST(JsonSongTest, GlyphVariantReadsNoteKindsAndSectionFlags) {
  const std::string chart = Chart(
      Section(true, "[0,0,0],[1000,0,0,\"ShadowNote\"],[2000,1,0,\"GoldNote\"],[3000,2,0,\"Mate Sing\"]",
              ",\"mateSection\":null") +
      "," + Section(false, "[4000,0,0,\"Alt Animation\"],[5000,1,0]", ",\"altPose\":false,\"mateSection\":true"));
  const auto notes = Read(Song("1090", "-hard", "new", "scene37"), chart);
  // Fatal on purpose: the checks below index the table by position and rely on these five notes
  // being there.
  ASSERT_EQ(Times(notes), (std::vector<float>{1000, 2000, 3000, 4000, 5000})) << "time 0 is skipped";
  EXPECT_TRUE(notes[0].ShadowNote);
  EXPECT_TRUE(notes[1].GoldNote);
  EXPECT_TRUE(notes[2].SceondHeroNote);
  EXPECT_TRUE(notes[2].End_Note) << "the last entry of its section";
  EXPECT_FALSE(notes[1].End_Note);
  EXPECT_FALSE(notes[3].Note_Altanmi) << "the section's altPose wins over the entry's kind";

  // For 1192 "Mate Sing" means both opponents sing; opponent notes take the section's mateSection.
  engine::ResetRegistry::ResetAll();
  // An entry's kind comes before the section's mateSection: the first note gets
  // Note_Altanmi_Togethe and not Note_Altanmi, although the flag is true. The second entry has no
  // kind and so takes the flag. With altPose, above, the section wins instead.
  const auto duet = Read(Song("1192", "-hard", "glyph", "scene38"),
                         Chart(Section(false, "[1000,0,0,\"Mate Sing\"],[2000,1,0]", ",\"mateSection\":true")));
  EXPECT_TRUE(duet[0].Note_Altanmi_Togethe);
  EXPECT_FALSE(duet[0].Note_Altanmi);
  EXPECT_TRUE(duet[1].Note_Altanmi);

  // 1126 keeps the player's own singer in player sections.
  engine::ResetRegistry::ResetAll();
  // Both sections carry the same flag, so the difference between the two notes comes from the
  // section's side alone.
  const std::string mate = Chart(Section(true, "[1000,0,0]", ",\"mateSection\":true") + "," +
                                 Section(false, "[2000,4,0]", ",\"mateSection\":true"));
  const auto own = Read(Song("1126", "-hard", "glyph"), mate);
  EXPECT_FALSE(own[0].SceondHeroNote);
  EXPECT_TRUE(own[1].SceondHeroNote);
}

TEST(JsonSongTest, SongsBetween1085And1127ReadTheirHardChart) {
  SongData data = Song("1110", "", "new", "scene37");
  std::string asked;
  // A bundle is a pair of callbacks; the first returns the text of the named asset. It records the
  // name, which shows that the hard chart is requested although the song's difficulty is empty.
  JsonSong::SetMusicBundle({[&](std::string_view asset) -> std::optional<std::string> {
                              asked = asset;
                              return Chart(Section(true, "[1000,0,0],[1200,1,0],[1300,2,0]"));
                            },
                            [](std::string_view) { return false; }});
  ASSERT_FALSE(JsonSong::Jsonsong(data));
  EXPECT_EQ(asked, "song-hard");
  EXPECT_EQ(data.SongJsonName, "song");
  // The times tell the two gaps apart. With the normal gap of 250, 1200 is dropped and 1300 stays,
  // being 300 after 1000. With the hard gap of 150, 1200 would have stayed.
  EXPECT_EQ(Times(Notes("song")), (std::vector<float>{1000, 1300})) << "thinned to the normal gap";
}

TEST(JsonSongTest, Song1145PlaysOnlyThePlayersNotesThinnedTo100Ms) {
  const auto notes = Read(Song("1145", "-easy", "glyph"),
                          Chart(Section(false, "[500,0,0]") + "," + Section(true, "[1000,0,0],[1050,1,0],[1200,2,0]")));
  EXPECT_EQ(Times(notes), (std::vector<float>{1000, 1200}));
  // The opponent note at 500 must be gone before the notes are numbered, or the first player note
  // would not have Index 0.
  for (std::size_t k = 0; k < notes.size(); ++k) {
    EXPECT_TRUE(notes[k].Note_Who);
    EXPECT_EQ(notes[k].Index, static_cast<int>(k)) << "the spawner walks keys from 0";
  }
}

TEST(JsonSongTest, BuiltInChartsComeFromTheSongsFolderOnly) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("vantu-chart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Songs" / "song");
  std::ofstream(root / "Songs" / "song" / "song-hard.json") << Chart(Section(true, "[1000,0,0]"));
  // A second chart with the same file name outside the song's folder. Its note is at 2000 instead
  // of 1000, so the time read shows which file was used.
  std::ofstream(root / "song-hard.json") << Chart(Section(true, "[2000,0,0]"));
  // Under this root, Songs/../song-hard.json folds to the chart written above. A name of ".."
  // would therefore find a real file if it were simply normalised.
  engine::Resources::SetRoot(root / "Songs" / "song");

  SongData escaping = Song("1002", "-hard", "", "scene1");
  escaping.SongName = "..";
  EXPECT_TRUE(JsonSong::Jsonsong(escaping)) << "a name that leaves its folder reads nothing";

  engine::Resources::SetRoot(root);
  SongData data = Song("1002", "-hard", "", "scene1");
  ASSERT_FALSE(JsonSong::Jsonsong(data));
  EXPECT_EQ(Times(Notes("song-hard")), (std::vector<float>{1000}));
  SongData missing = Song("1003", "-easy", "", "scene1");
  const auto error = JsonSong::Jsonsong(missing);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), "chart 'song-easy': was not found");
  std::filesystem::remove_all(root);
}

TEST(JsonSongTest, MalformedChartsStopTheReadAndChangeNothing) {
  struct Case {
    // The song picks the rules: 1169 demands a boolean mateSection in its opponent section, while
    // charts of 1002 are read without one.
    SongData song;
    std::string chart;
    // The whole text is compared, including the path to the offending member. Positions count from
    // 0, so entries[0][1] is the lane of the first entry. The 1e60 row is valid JSON but lies
    // beyond the range of a float, about 3.4e38.
    std::string message;
  };
  const SongData normal = Song("1002");
  const SongData glyph = Song("1169", "-hard", "glyph");
  const Case cases[] = {
      {normal, "[1,2,3]", "chart 'song-hard': the root is not an object"},
      {normal, "{\"song\":", "chart 'song-hard': the chart is not valid JSON"},
      {normal, "{}", "chart 'song-hard': song is missing"},
      {normal, R"({"song":{"song":"T","speed":1,"notes":[]}})", "chart 'song-hard': song.bpm is missing"},
      {normal, R"({"song":{"song":"T","bpm":"fast","speed":1,"notes":[]}})",
       "chart 'song-hard': song.bpm does not parse as a number"},
      {normal, R"({"song":{"song":"T","bpm":1,"speed":1,"notes":{}}})", "chart 'song-hard': song.notes is not an array"},
      {normal, Chart(R"({"playerSection":true})"), "chart 'song-hard': song.notes[0].entries is missing"},
      {normal, Chart(R"({"entries":[[1,0,0]]})"), "chart 'song-hard': song.notes[0].playerSection is missing"},
      {normal, Chart(R"({"playerSection":1,"entries":[[1,0,0]]})"),
       "chart 'song-hard': song.notes[0].playerSection is not a boolean"},
      {normal, Chart(Section(true, "[1,0,0]", ",\"altPose\":\"yes\"")),
       "chart 'song-hard': song.notes[0].altPose is not a boolean"},
      {normal, Chart(Section(true, "[1,0]")),
       "chart 'song-hard': song.notes[0].entries[0] is not an array of at least three elements"},
      {normal, Chart(Section(true, "[1,\"left\",0]")),
       "chart 'song-hard': song.notes[0].entries[0][1] does not parse as an integer"},
      {normal, Chart(Section(true, "[1e60,0,0]")), "chart 'song-hard': song.notes[0].entries[0][0] is not a finite number"},
      {glyph, Chart(Section(false, "[1,0,0]")), "chart 'song-hard': song.notes[0].mateSection is not a boolean"},
  };
  for (const Case& c : cases) {
    engine::ResetRegistry::ResetAll();
    SongData data = c.song;
    const auto error = JsonSong::ReadChartText(data, c.chart);
    ASSERT_TRUE(error) << c.chart;
    EXPECT_EQ(error->Message(), c.message);
    // A failed read leaves the song table, the sections and the event data empty, so nothing may
    // be stored before the whole chart has been accepted.
    EXPECT_TRUE(DataManager::SongMainDic.empty()) << c.chart;
    EXPECT_EQ(JsonSong::SectionsOf("song-hard"), nullptr);
    EXPECT_TRUE(JsonSong::eventdatadic.empty());
  }
}

TEST(JsonSongTest, NumbersWrittenAsTextAreNumbers) {
  // The second entry repeats the time of the first and is dropped, so type 1 and hold 200 below
  // come from the entry written as text.
  const auto notes = Read(Song("1002"), Chart(Section(true, R"(["1000","1","200"],[1000.0,2,0],["1500.5",3,0])")));
  ASSERT_EQ(Times(notes), (std::vector<float>{1000, 1500.5f})) << "1000 and 1000.0 are the same time";
  EXPECT_EQ(notes[0].Note_Type, 1);
  EXPECT_EQ(notes[0].Note_Continued, 200);
}

TEST(JsonSongTest, AChartIsKeptUnderItsNameOnce) {
  Read(Song("1002"), Chart(Section(true, "[1000,0,0]")));
  SongData again = Song("1002");
  // Reading a known name again is no error; the new text has no effect and the note at 1000 stays.
  ASSERT_FALSE(JsonSong::ReadChartText(again, Chart(Section(true, "[2000,0,0]"))));
  EXPECT_EQ(Times(Notes("song-hard")), (std::vector<float>{1000}));
}

TEST(JsonSongTest, TheFirstReaderStaysAndLaterOnesRemoveThemselves) {
  auto* first = engine::GameObject::Create("JsonSong")->AddComponent<JsonSong>();
  auto* second = engine::GameObject::Create("JsonSong")->AddComponent<JsonSong>();
  EXPECT_EQ(JsonSong::Instance, first);
  EXPECT_TRUE(first->IsAlive());
  EXPECT_FALSE(second->IsAlive());
  EXPECT_EQ(first->gameObject()->scene(), engine::SceneManager::dontDestroyOnLoadScene());
  // Destroy is followed by ProcessDestroyed before Instance is checked. Instance has to become
  // null with its object, or it would point at a reader that is gone.
  engine::Object::Destroy(first->gameObject());
  engine::Lifecycle::ProcessDestroyed();
  EXPECT_EQ(JsonSong::Instance, nullptr);
}

}  // namespace
}  // namespace game
