// Scores that break a charting rule are refused before anything is written, and a sound score
// becomes one chart section per bar with each difficulty's notes.
#include "tools/music/Chart.h"
#include "tools/music/Score.h"

#include <gtest/gtest.h>

namespace tools::music {
namespace {

using Json = nlohmann::ordered_json;

// Two bars of opponent, two of player, at 120 BPM (a beat is 500 ms, a bar 2 s).
Json SmallScore(const std::string& opponentNotes, const std::string& playerNotes) {
  // Both phrases are two bars, or eight beats, so the reply starts at beat 8, which is 4000 ms.
  // The order of "charts" fixes the difficulty index used by BuildChart and ChartFileName: 0 is
  // easy, 1 is the chart without a suffix, 2 is hard.
  Json source = Json::parse(R"({"name": "sample", "bpm": 120, "key": 57, "charts": ["-easy", "", "-hard"],
    "chords": [0, 5], "phrases": {"call": {"bars": 2}, "reply": {"bars": 2}},
    "form": [{"side": "opponent", "phrase": "call"}, {"side": "player", "phrase": "reply"}]})");
  // Notes read as beat/lane/degree, counted from the start of their phrase. "~n" holds the note
  // for n beats, "*" leaves it out of easy, and "**" keeps it for hard alone.
  source["phrases"]["call"]["notes"] = opponentNotes;
  source["phrases"]["reply"]["notes"] = playerNotes;
  return source;
}

// Returns the first complaint from either stage, or an empty string when the score passes both.
// Parsing comes first because CheckChartRules needs a parsed score, so a test can look for a
// message without knowing which stage raised it.
std::string Problem(const Json& source) {
  std::string error;
  const auto score = ParseScore(source, error);
  if (!score) return error;
  return CheckChartRules(*score);
}

TEST(ScoreRules, ASoundScorePasses) {
  EXPECT_EQ(Problem(SmallScore("0/0/0 1/1/2 1.5/2/4** 2/3/4~1 4/2/2*", "0/0/0 1/3/4~0.5")), "");
}

TEST(ScoreRules, EachBrokenRuleIsReported) {
  // `what` only labels a failure. `expected` is a fragment of the message, so the wording around
  // it can change without breaking the case.
  struct Case {
    const char* what;
    std::string opponent, player, expected;
  };
  // At 500 ms a beat, the note at beat 7 is struck at 3500 ms, half a second before the player
  // enters at 4000 ms. The hold from beat 5 ends at beat 6, or 3000 ms, which leaves exactly 1000
  // ms and shows that the limit itself is refused. The spacing cases work the same way: half a
  // beat is 250 ms, too close for easy, and a quarter beat is 125 ms, too close for normal and
  // hard. Beat 8 is the first beat outside a two-bar phrase.
  const std::vector<Case> cases = {
      {"lane outside 0-3", "0/4/0", "0/0/0", "uses lane 4"},
      {"hold of 125 ms", "0/0/0~0.25", "0/0/0", "150 ms or less"},
      {"note off the quarter-beat grid", "0.3/0/0", "0/0/0", "off the quarter-beat grid"},
      {"note inside a hold", "0/0/0~2 1/1/1", "0/0/0", "inside the hold"},
      {"two notes on one time", "0/0/0 0/1/1**", "0/0/0", "shares its time"},
      {"opponent rests half a second", "7/0/0", "0/0/0", "rests a second or less"},
      {"opponent rests exactly a second", "5/0/0~1", "0/0/0", "rests a second or less"},
      {"easy notes closer than 350 ms", "0/0/0 0.5/1/1", "0/0/0", "less than 350 ms"},
      {"normal notes closer than 250 ms", "0/0/0 0.25/1/1*", "0/0/0", "less than 250 ms"},
      {"hard notes closer than 150 ms", "0/0/0 0.25/1/1**", "0/0/0", "less than 150 ms"},
      {"a note past its phrase", "8/0/0", "0/0/0", "past its 2 bars"},
      {"a malformed note", "0/0", "0/0/0", "not beat/lane/degree"},
  };
  for (const Case& c : cases) {
    const std::string problem = Problem(SmallScore(c.opponent, c.player));
    EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": got \"" << problem << "\"";
  }
}

TEST(ScoreRules, ATempoWhoseGridMissesWholeMillisecondsIsRefused) {
  Json source = SmallScore("0/0/0 1.25/1/1**", "0/0/0");
  // Beat 1.25 is on the quarter-beat grid, so only the tempo is at fault here: five quarter beats
  // come to about 535.71 ms.
  source["bpm"] = 140;  // a quarter beat is 107.14 ms
  EXPECT_NE(Problem(source).find("whole millisecond"), std::string::npos);
}

TEST(ScoreRules, NamesAndOutputsStayInsideTheResourceFolder) {
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"name", "../escape"}, {"name", "Daybreak"}, {"output", "../../outside"}, {"output", "/tmp/x"}}) {
    // The notes are sound and one key changes per round, so a complaint can only come from that
    // value. For "output" the assignment adds a key the small score does not have.
    Json source = SmallScore("0/0/0", "0/0/0");
    source[key] = value;
    EXPECT_NE(Problem(source), "") << key << " = " << value;
  }
}

TEST(ChartWriting, OneSectionPerBarWithEachDifficultysNotes) {
  std::string error;
  const auto score = ParseScore(SmallScore("0/0/0 1/1/2 1.5/2/4** 2/3/4~1 4/2/2*", "0/0/0 1/3/4~0.5"), error);
  ASSERT_TRUE(score) << error;
  // Collects the start times of one difficulty, grouped by section. A bar without notes still adds
  // an empty list, so the comparison also checks that silent bars keep their section.
  const auto times = [&](size_t difficulty) {
    std::vector<std::vector<double>> bars;
    const Json chart = BuildChart(*score, difficulty);
    for (const Json& section : chart["song"]["notes"]) {
      bars.emplace_back();
      for (const Json& entry : section["entries"]) bars.back().push_back(entry[0].get<double>());
    }
    return bars;
  };
  using Bars = std::vector<std::vector<double>>;
  // The call's note at beat 4 is marked "*", so bar 1 is empty on easy and gains 2000 from normal
  // up. The "**" note at beat 1.5 adds 750 on hard alone. The reply has no marks and reads the
  // same on all three.
  EXPECT_EQ(times(0), (Bars{{0, 500, 1000}, {}, {4000, 4500}, {}}));
  EXPECT_EQ(times(1), (Bars{{0, 500, 1000}, {2000}, {4000, 4500}, {}}));
  EXPECT_EQ(times(2), (Bars{{0, 500, 750, 1000}, {2000}, {4000, 4500}, {}}));

  const Json chart = BuildChart(*score, 2);
  EXPECT_EQ(chart["song"]["song"], "sample");
  EXPECT_EQ(chart["song"]["bpm"], 120);
  const Json& sections = chart["song"]["notes"];
  EXPECT_EQ(sections[0]["playerSection"], false);
  EXPECT_EQ(sections[2]["playerSection"], true);
  EXPECT_EQ(sections[0]["altPose"], false);
  // An entry is start in ms, lane, hold in ms. Beat 2 with a hold of one beat gives 1000 and 500;
  // it has index 3 because the hard note at 750 comes before it.
  EXPECT_EQ(sections[0]["entries"][3], Json::parse("[1000, 3, 500]"));
  // Beat 1 of the reply is beat 9 of the song, so 4500 ms, and half a beat of hold is 250 ms.
  EXPECT_EQ(sections[2]["entries"][1], Json::parse("[4500, 3, 250]"));
  EXPECT_EQ(ChartFileName(*score, 0), "sample-easy.json");
  EXPECT_EQ(ChartFileName(*score, 1), "sample.json");
}

// Two exchanges of call and reply; `owners` marks each of the four blocks' sections for a side.
Json HalfLaneScore(const std::vector<const char*>& owners) {
  // The opponent uses lanes 0 and 1 and the player lanes 2 and 3, so a lane in the finished chart
  // tells both who sings and whether it was moved up.
  Json source = SmallScore("0/0/0 1/1/1", "0/2/0 1/3/1~1");
  source["layout"] = "half";
  source["form"].push_back(source["form"][0]);
  source["form"].push_back(source["form"][1]);
  // A list shorter than four leaves the remaining blocks without an owner, and those are marked
  // for their own singer. Pass no more than four, since indexing past the end of a JSON array
  // would add new blocks.
  for (size_t block = 0; block < owners.size(); ++block) source["form"][block]["owner"] = owners[block];
  return source;
}

TEST(ChartWriting, AHalfLaneChartPutsTheSideASectionIsNotMarkedForOnTheUpperLanes) {
  std::string error;
  // Each block fills two bars, so the four blocks start at sections 0, 2, 4 and 6. These owners
  // give each side one block under its own mark and one under the other's, which covers all four
  // combinations.
  const auto score = ParseScore(HalfLaneScore({"player", "player", "opponent", "opponent"}), error);
  ASSERT_TRUE(score) << error;
  EXPECT_EQ(CheckChartRules(*score), "");
  // Copied by value because BuildChart's result is a temporary; a reference into it would dangle
  // after this statement.
  const Json sections = BuildChart(*score, 2)["song"]["notes"];
  ASSERT_EQ(sections.size(), 8u);
  // Pairs the mark with the entries, since lanes only have meaning together with the mark: notes
  // of the side that is not marked move up by four, so the player's 2 and 3 become 6 and 7.
  const auto section = [&](size_t bar) { return std::pair{sections[bar]["playerSection"].get<bool>(), sections[bar]["entries"]}; };
  EXPECT_EQ(section(0), std::pair(true, Json::parse("[[0, 4, 0], [500, 5, 0]]")));          // the opponent, marked for the player
  EXPECT_EQ(section(2), std::pair(true, Json::parse("[[4000, 2, 0], [4500, 3, 500]]")));    // the player in its own section
  EXPECT_EQ(section(4), std::pair(false, Json::parse("[[8000, 0, 0], [8500, 1, 0]]")));     // the opponent in its own section
  EXPECT_EQ(section(6), std::pair(false, Json::parse("[[12000, 6, 0], [12500, 7, 500]]"))); // the player, marked for the opponent
  // The call's second bar has no notes but still carries its block's mark.
  EXPECT_EQ(section(1), std::pair(true, Json::array()));

  // A plain chart marks every section for its singer.
  Json plain = HalfLaneScore({});
  // Without the layout the score is a plain chart, and the player's lanes below stay 2 and 3
  // instead of moving up.
  plain.erase("layout");
  const Json plainSections = BuildChart(*ParseScore(plain, error), 2)["song"]["notes"];
  EXPECT_EQ(plainSections[0]["playerSection"], false);
  EXPECT_EQ(plainSections[6]["entries"], Json::parse("[[12000, 2, 0], [12500, 3, 500]]"));
}

TEST(ScoreRules, AHalfLaneChartPlaysItsRuleBothWaysAndOnlyHalfLaneChartsMarkTheOtherSide) {
  struct Case {
    const char* what;
    Json source;
    std::string expected;
  };
  // Keeps the owner but drops the layout, so the mark itself is what gets refused.
  Json plainMarked = HalfLaneScore({"player"});
  plainMarked.erase("layout");
  // These owners satisfy the rule for both sides, which leaves the duet flag as the only thing to
  // refuse.
  Json duet = HalfLaneScore({"player", "player", "opponent", "opponent"});
  duet["duet"] = true;
  Json unknown = HalfLaneScore({});
  unknown["layout"] = "quarter";
  // A half-lane chart needs each side to sing at least once under the other's mark. With only the
  // first block marked for the player, both replies stay in player sections; with all four marked
  // for the opponent, no call falls in a player section.
  const std::vector<Case> cases = {
      {"no player notes under the opponent's mark", HalfLaneScore({"player"}), "player notes in a section marked for the opponent"},
      {"no opponent notes under the player's mark", HalfLaneScore({"opponent", "opponent", "opponent", "opponent"}),
       "opponent notes in a section marked for the player"},
      {"a plain chart marking a block for the other side", plainMarked, "not half-lane"},
      {"a half-lane duet", duet, "cannot be a half-lane chart"},
      {"an owner that is neither side", HalfLaneScore({"both"}), "owner must be"},
      {"an unknown layout", unknown, "unknown chart layout"},
  };
  for (const Case& c : cases) {
    const std::string problem = Problem(c.source);
    EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": got \"" << problem << "\"";
  }
}

TEST(ScoreParts, EachPartCyclesItsOwnChordsAndMarksItsBoundsWithAFillAndACrash) {
  const Json source = Json::parse(R"({"name": "parts", "bpm": 120, "key": 57, "chords": [0],
    "styles": {"verse": {"chords": [0, 5, 2], "kick": "x...x...x...x..."}, "chorus": {"chords": [3, 4], "lift": true}},
    "phrases": {"p": {"bars": 2, "notes": "0/0/0"}},
    "form": [{"bars": 4, "style": "verse"}, {"side": "player", "phrase": "p", "style": "chorus"}, {"bars": 2, "style": "verse"}]})");
  std::string error;
  const auto score = ParseScore(source, error);
  ASSERT_TRUE(score) << error;
  std::vector<int> chords;
  std::vector<int> fills, crashes;
  // The form gives eight bars: verse 0-3, chorus 4-5, verse 6-7. The chorus takes its length from
  // its two-bar phrase.
  for (size_t bar = 0; bar < score->bars.size(); ++bar) {
    chords.push_back(score->bars[bar].chord);
    if (score->bars[bar].fill) fills.push_back(static_cast<int>(bar));
    if (score->bars[bar].crash) crashes.push_back(static_cast<int>(bar));
  }
  // The verse starts its cycle again when it comes back after the chorus.
  EXPECT_EQ(chords, (std::vector<int>{0, 5, 2, 0, 3, 4, 0, 5}));
  // A fill closes a part and a crash opens the next, so they come in neighbouring pairs, 3 with 4
  // and 5 with 6. The song's first bar gets no crash and its last bar no fill.
  EXPECT_EQ(fills, (std::vector<int>{3, 5}));
  EXPECT_EQ(crashes, (std::vector<int>{4, 6}));
  EXPECT_EQ(score->styles[1].kick, std::string(16, '.'));  // a part plays only what it names
  EXPECT_TRUE(score->styles[1].lift);

  Json unknown = source;
  // A part name missing from "styles" is refused by ParseScore itself, before any rule check runs.
  unknown["form"][1]["style"] = "bridge";
  EXPECT_FALSE(ParseScore(unknown, error));
  EXPECT_NE(error.find("unknown part"), std::string::npos) << error;
}

// A 120 BPM song of eight bars: four of opponent calls and four of player answers, two bars each.
Json BusySong(const std::string& call, const std::string& reply) {
  Json source = Json::parse(R"({"name": "busy", "bpm": 120, "key": 57, "charts": ["-easy", "", "-hard"], "chords": [0],
    "phrases": {"call": {"bars": 2}, "reply": {"bars": 2}},
    "form": [{"side": "opponent", "phrase": "call"}, {"side": "player", "phrase": "reply"},
             {"side": "opponent", "phrase": "call"}, {"side": "player", "phrase": "reply"}]})");
  source["phrases"]["call"]["notes"] = call;
  source["phrases"]["reply"]["notes"] = reply;
  return source;
}

// Runs the three stages in order and returns the first complaint. The figures are only measured on
// a score that passed the chart rules, so an expected figure message also proves that the notes
// were sound.
std::string FigureProblem(const Json& source) {
  std::string error;
  const auto score = ParseScore(source, error);
  if (!score) return error;
  if (std::string rules = CheckChartRules(*score); !rules.empty()) return rules;
  return CheckChartFigures(*score);
}

TEST(ChartFigures, ChartsThatLeaveThePlayerIdleOrCopyTheOpponentAreRefused) {
  const std::string call = "0/0/0 1/1/1 2/2/2 3/3/3~1";
  // Easy: 5 notes in 4 s; normal 10; hard 13: one hold of a beat.
  const std::string reply = "0/3/0 0.5/2/1** 1/2/0 1.5/1/1* 2/1/0 2.5/0/1** 3/0/2* 3.5/1/1* 4/2/0~1 5.5/3/1* 6/3/0 6.5/2/1** 7/1/2*";
  EXPECT_EQ(FigureProblem(BusySong(call, reply)), "");
  struct Case {
    const char* what;
    std::string call, reply, expected;
  };
  // The figures count notes per second of the player's own bars, 4 s for each reply. Turning the
  // "*" notes into "**" leaves normal with 5 notes, or 1.25 a second, and eight unmarked notes
  // give easy 2.00.
  const std::vector<Case> cases = {
      {"the player copies the call", "0/0/0 1/1/1 2/2/2 3/3/3 4/0/0~1", "0/0/0 1/1/1 2/2/2 3/3/3 4/0/0~1 6/1/1* 7/2/2*",
       "answer the opponent"},
      {"a hold shorter than a beat", call, "0/3/0 0.5/2/1** 1/2/0 1.5/1/1* 2/1/0 2.5/0/1** 3/0/2* 3.5/1/1* 4/2/0~0.5 5.5/3/1* 6/3/0 6.5/2/1** 7/1/2*",
       "under one"},
      {"a sparse normal chart", call, "0/3/0 0.5/2/1** 1/2/0 1.5/1/1** 2/1/0 2.5/0/1** 3/0/2** 3.5/1/1** 4/2/0~1 5.5/3/1** 6/3/0 6.5/2/1** 7/1/2**",
       "normal: 1.25 player notes"},
      {"a crowded easy chart", call, "0/3/0 1/2/0 2/1/0 3/0/2 4/2/0~1 5.5/3/1 6.5/2/1 7.5/1/2", "easy: 2.00 player notes"},
  };
  for (const Case& c : cases) {
    const std::string problem = FigureProblem(BusySong(c.call, c.reply));
    EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": got \"" << problem << "\"";
  }
}

TEST(ChartWriting, ADuetsPlayerDoublesTheOpponentOnTheUpperLanesInCrowdedBars) {
  // On hard the reply puts six notes in its first bar, and doubling them gives twelve entries,
  // past the ten a duet needs in some bar.
  Json source = SmallScore("0/0/0 1/1/1", "0/0/0 0.5/1/1** 1/2/2* 1.5/3/3** 2/0/0* 2.5/1/1**");
  source["duet"] = true;
  std::string error;
  auto score = ParseScore(source, error);
  ASSERT_TRUE(score) << error;
  EXPECT_EQ(CheckChartRules(*score), "");
  const Json chart = BuildChart(*score, 2);
  const Json& bar = chart["song"]["notes"][2]["entries"];
  ASSERT_EQ(bar.size(), 12u);
  // Each note is followed by its double four lanes up at the same time. The last pair comes from
  // beat 2.5, at 4000 + 1250 = 5250 ms, so lane 1 is doubled on lane 5.
  EXPECT_EQ(bar[0], Json::parse("[4000, 0, 0]"));
  EXPECT_EQ(bar[1], Json::parse("[4000, 4, 0]"));
  EXPECT_EQ(bar[11], Json::parse("[5250, 5, 0]"));

  // Two notes double to only four entries, so this duet has no crowded bar and is refused.
  score = ParseScore(SmallScore("0/0/0", "0/0/0 1/1/1"), error);
  score->duet = true;
  EXPECT_NE(CheckChartRules(*score).find("more than ten entries"), std::string::npos);
}

TEST(ChartFigures, LongSilencesAndAThinPlayerShareAreRefused) {
  const std::string reply = "0/3/0 0.5/2/1** 1/2/0 1.5/1/1* 2/1/0 2.5/0/1** 3/0/2* 3.5/1/1* 4/2/0~1 5.5/3/1* 6/3/0 6.5/2/1** 7/1/2*";
  Json gap = BusySong("0/0/0", reply);
  // Inserted after the first exchange. The first reply's last note is at 4000 + 3500 = 7500 ms,
  // and the second reply now starts at bar 8, or 16000 ms.
  gap["form"].insert(gap["form"].begin() + 2, Json{{"bars", 2}});  // 8.5 s from one answer to the next
  EXPECT_NE(FigureProblem(gap).find("without a player note"), std::string::npos) << FigureProblem(gap);
  Json thin = BusySong("0/0/0", reply);
  // Without these blocks the player holds 4 of 8 bars, half the song; with them it is 4 of 16, a
  // quarter.
  thin["form"].push_back(Json{{"bars", 4}});
  thin["form"].push_back(Json{{"bars", 4}});  // 8 of 16 bars are empty: the player has 4
  EXPECT_NE(FigureProblem(thin).find("under 40%"), std::string::npos) << FigureProblem(thin);
}

}  // namespace
}  // namespace tools::music
