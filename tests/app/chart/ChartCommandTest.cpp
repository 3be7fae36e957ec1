// `vantu chart` as a content maker runs it: the built executable, real files, its output and status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty scratch directory and a way to run the command, keeping its two output
// streams apart in out_ and err_.
class ChartCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also skips the test body. TearDown still runs, and removing a directory that
    // was never made is no error.
    if (!fs::exists(vantu_)) GTEST_SKIP() << "vantu is not built: " << vantu_;
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  static std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs `vantu chart <args>`; returns its exit status and keeps what it wrote.
  int Run(const std::string& args) {
    // The arguments go through the shell unquoted, so spaces separate them and a path containing
    // one would be split.
    const std::string command = vantu_.string() + " chart " + args + " >" + (dir_ / "out").string() + " 2>" +
                                (dir_ / "err").string();
    const int status = std::system(command.c_str());
    out_ = Slurp(dir_ / "out");
    err_ = Slurp(dir_ / "err");
    // A process ended by a signal has no exit status; -1 keeps that apart from the 0, 1 and 2 the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const fs::path vantu_ = fs::path(VANTU_TEST_BINARY_DIR) / "app" / "vantu";
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir_ = fs::temp_directory_path() / ("vantu-chart-command-" + std::to_string(::getpid()));
  std::string out_, err_;
};

// The note at 500 must come first although the chart lists it after 2000, and four entries become
// three notes. The section without entries still has its place in "sections".
TEST_F(ChartCommandTest, PrintsTheTableAChartReadsInto) {
  const auto chart = Write("skyline-hard.json", R"({"song":{"song":"Skyline","bpm":150,"speed":0.1,"notes":[
      {"playerSection":false,"entries":[[2000,0,0],[500,1,0]]},{"playerSection":true,"entries":[]},
      {"playerSection":true,"entries":[[2500,5,400],[2600,1,400]]}]}})");
  // Asserted rather than expected, because parsing the output of a failed run would throw and hide
  // the error text.
  ASSERT_EQ(Run(chart.string() + " --song-id 1002 --difficulty easy"), 0) << err_;
  const auto out = nlohmann::json::parse(out_);
  EXPECT_EQ(out["title"], "Skyline");
  EXPECT_EQ(out["bpm"], 150);
  EXPECT_EQ(out["speed"], 0.1);
  EXPECT_EQ(out["moveSpeed"], 9);
  EXPECT_EQ(out["sections"], nlohmann::json::parse("[false,true,false]"));
  ASSERT_EQ(out["notes"].size(), 3u);
  EXPECT_EQ(out["notes"][0]["Note_Reach"], 500);
  EXPECT_EQ(out["notes"][0]["Index"], 0);
  EXPECT_EQ(out["notes"][2]["Note_Who"], true);
  EXPECT_EQ(out["notes"][2]["Note_Continued"], 400);
  EXPECT_EQ(out["notes"][1]["End_Note"], true);
  EXPECT_TRUE(out["events"].empty());
}

// The event's start of 100 comes out as 4100, so this run shifts it by 4000. The output also
// spells its keys differently from the input: eventType becomes eventtype and playerEnemy becomes
// PlayerEnemy.
TEST_F(ChartCommandTest, ReadsTheSongsEventsFile) {
  const auto chart = Write("switchback.json", R"({"song":{"song":"S","bpm":100,"speed":1,"notes":[]}})");
  const auto events = Write("events.json", R"([{"startTime":100,"endTime":"","eventType":2,"playerEnemy":"rival",
      "playerHero":"hero","playerMate":"","assetsName":"bg"}])");
  ASSERT_EQ(Run(chart.string() + " --song-id 1067 --scene scene13 --tag smoker --events " + events.string()), 0) << err_;
  const auto out = nlohmann::json::parse(out_);
  ASSERT_EQ(out["events"].size(), 1u);
  EXPECT_EQ(out["events"][0]["startTime"], 4100);
  EXPECT_EQ(out["events"][0]["eventtype"], 2);
  EXPECT_EQ(out["events"][0]["PlayerEnemy"], "rival");
}

// Status 2 means the chart's content is bad, 1 that the arguments are. The message names the chart
// by its file name without the extension, and nothing may reach standard output.
TEST_F(ChartCommandTest, ExitStatusTellsABadChartFromBadArguments) {
  const auto bad = Write("bad.json", R"({"song":{"song":"B","bpm":1,"notes":[]}})");
  EXPECT_EQ(Run(bad.string() + " --song-id 1002"), 2);
  EXPECT_NE(err_.find("chart 'bad': song.speed is missing"), std::string::npos) << err_;
  EXPECT_TRUE(out_.empty());

  // In turn: no song id, an id that is not a number, an unknown difficulty, a file that does not
  // exist, and no chart at all. The first three use the bad chart, so they also show that wrong
  // arguments take precedence over its status 2.
  for (const std::string& args : std::vector<std::string>{bad.string(), bad.string() + " --song-id abc", bad.string() + " --song-id 1002 --difficulty x",
                                 (dir_ / "missing.json").string() + " --song-id 1002", std::string("--song-id 1002")})
    EXPECT_EQ(Run(args), 1) << args;
}

}  // namespace
