// The analytics lines of whole sessions, each line checked by name and parameters against the events
// the game sends: a first day (the terms, the tutorial and its results, the daily reward by an ad, a
// song unlocked with coins, another played and won) and a returning player's defeat revived by an ad.
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/PanelRequests.h"
#include "tests/app/game/FlowSteps.h"

namespace game::test {
namespace {

struct Line {
  std::string name;
  nlohmann::json params;
  bool operator==(const Line&) const = default;
};
[[maybe_unused]] void PrintTo(const Line& line, std::ostream* out) { *out << line.name << " " << line.params.dump(); }

class AnalyticsSession : public Flow {
 protected:
  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    for (const std::string& text : AnalyticsLines()) {
      const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
      EXPECT_TRUE(line.is_object()) << text;
      if (line.is_object()) lines.push_back({line.value("name", ""), line.value("params", nlohmann::json())});
    }
    return lines;
  }
  static Line Song(const char* song, const char* label) { return {std::string("song_") + song, {{label, "default"}}}; }
};

// The tutorial earns no coins, so its results take the lost form and say "lose". The song bought
// with the reward's coins starts at once, but needs its bundles and the game is offline: the
// off-net notice, and no line, since the song never started.
TEST_F(AnalyticsSession, AFirstDayFromTheTermsToAWonSong) {
  PlayOptions o = Options(
      "+0 wait ProtocolPanel\n"
      "+500 tap ProtocolPanel/bg/AcceptBtn\n"
      "+0 wait GameOverPanel\n"
      "+4000 tap GameOverPanel/bg/homebtn\n"
      "+0 wait MainPanel\n"
      "+0 wait RewardPanel\n"
      "+1500 tap RewardPanel/bg/videoBtn\n"
      "+4000 tap " + SongEntry("1012", "info/btn/coin") + "\n"
      "+0 wait OffNetPanel\n"
      "+500 tap OffNetPanel/bg/okBtn\n"
      "+1000 tap " + SongEntry("1002", "info/btn/free") + "\n"
      "+0 wait GameOverPanel\n",
      /*autoplay=*/true);
  o.settings.push_back("ad_standin=reward_ok:200");
  Start(std::move(o));
  ASSERT_TRUE(StepUntil([] { return PanelRequests::IsActive(UIType::GAMEOVER); }));
  EXPECT_TRUE(SavedUnlocked("1012"));
  EXPECT_GE(SavedInt("coin"), 210 - 150);
  const std::vector<Line> expected = {Song("tutorial", "lose"), Song("daybreak", "play"), Song("daybreak", "win")};
  EXPECT_EQ(Lines(), expected);
}

// A defeat revived by a rewarded ad, then a second defeat given up: one start, one loss.
TEST_F(AnalyticsSession, ARevivedDefeatIsOneStartAndOneLoss) {
  PrefillReturningPlayer(0);
  PlayOptions o = Options("+0 wait MainPanel\n"
                          "+500 tap " + SongEntry("1002", "info/btn/free") + "\n"
                          "+0 wait RevivePanel\n"
                          "+1500 tap RevivePanel/bg/btn/freerevirebtn\n"
                          "+3000 wait RevivePanel\n"
                          "+500 tap RevivePanel/bg/btn/giveupbtn\n"
                          "+0 wait GameOverPanel\n");
  o.settings.push_back("ad_standin=reward_ok:200");
  Start(std::move(o));
  ASSERT_TRUE(StepUntil([] { return PanelRequests::IsActive(UIType::GAMEOVER); }));
  const std::vector<Line> expected = {Song("daybreak", "play"), Song("daybreak", "lose")};
  EXPECT_EQ(Lines(), expected);
}

}  // namespace
}  // namespace game::test
