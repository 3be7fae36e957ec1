// `vantu play --headless` as run.sh and a CI job run it: the built executable, its standard output
// (the one results record), its files and its exit status; and the start-up's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <stdlib.h>

#include "engine/platform/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "game/core/PanelRequests.h"
#include "game/ui/GameOverPanelUI.h"
#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PlayCommand : public PlayRun {
 protected:
  void SetUp() override {
    PlayRun::SetUp();
    if (!fs::exists(vantu_)) GTEST_SKIP() << "vantu is not built: " << vantu_;
  }
  // Runs `vantu play <args>` offline with a fresh data directory; keeps what it wrote. Standard
  // output goes to `out` when given.
  int Run(const std::string& args, const fs::path& out = {}) {
    return Vantu("play --data-dir " + (dir_ / "data").string() + " --set offline=true --set ad_standin=none " + args, out);
  }
  // Runs `vantu <args>`, or the command line `args` as it is when `vantu` is false.
  int Vantu(const std::string& args, const fs::path& out = {}, bool vantu = true) {
    const fs::path kept = dir_ / "out";
    fs::remove(kept);
    const std::string command = (vantu ? vantu_.string() + " " : std::string()) + args + " >" +
                                (out.empty() ? kept : out).string() + " 2>" + (dir_ / "err").string();
    const int status = std::system(command.c_str());
    out_ = Slurp(kept);
    err_ = Slurp(dir_ / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const fs::path vantu_ = fs::path(VANTU_TEST_BINARY_DIR) / "app" / "vantu";
  std::string out_, err_;
};

TEST_F(PlayCommand, HeadlessAutoplayPrintsTheRecordAloneAndWritesTraceAndScreenshot) {
  const fs::path shot = dir_ / "mid.png", trace = dir_ / "run.trace";
  ASSERT_EQ(Run("--headless --song 1002 --autoplay --trace " + trace.string() + " --screenshot-at 30:" +
                shot.string()),
            0)
      << err_;
  ASSERT_EQ(std::count(out_.begin(), out_.end(), '\n'), 1) << out_;
  ResultsRecord r;
  ASSERT_TRUE(ResultsRecord::FromJson(out_, r)) << out_;
  EXPECT_EQ(r.Songname, "daybreak");
  EXPECT_GT(r.Perfect_num, 0);
  EXPECT_EQ(r.Good_num + r.Bad_num, 0);
  EXPECT_EQ(r.Gold_num, 30);

  const std::string png = Slurp(shot);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The record is the run's one OverGame; the result panel's posts follow it until it has saved.
  const auto lines = ParseTrace(Slurp(trace));
  const auto over = std::find_if(lines.begin(), lines.end(),
                                 [](const TraceLine& t) { return t.event == "GameSceneEvent.OverGame"; });
  ASSERT_NE(over, lines.end());
  EXPECT_EQ(over->value, std::to_string(r.Score_num));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const TraceLine& t) { return t.event == "GameSceneEvent.OverGame"; }),
            1);
}

TEST_F(PlayCommand, WrongArgumentsAndUnknownSongsExitWithOneAndPrintNoRecord) {
  WriteFile("bad.input", "100 jump\n");
  WriteFile("badkey.input", "0 key Return\n100 key Enter\n");
  fs::create_directory(dir_ / "scripts");
  struct Case {
    std::string args;
    std::string says;  // in the message on standard error
  };
  const std::vector<Case> cases = {
      {"--headless --song 9999", "unknown song"},
      {"--headless --song tutorial", "unknown song"},
      {"--headless --bogus", "unknown argument"},
      {"--headless --difficulty extreme", "--difficulty"},
      {"--headless --input " + (dir_ / "nothing").string(), "cannot read"},
      {"--headless --input " + (dir_ / "bad.input").string(), "line 1: unknown verb 'jump'"},
      {"--headless --input " + (dir_ / "badkey.input").string(), "line 2: unknown key 'Enter'"},
      {"--headless --input " + (dir_ / "scripts").string(), "is a directory"},
      {"--headless --set nokey", "--set"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), 1) << c.args;
    EXPECT_TRUE(out_.empty()) << c.args << ": " << out_;
    EXPECT_NE(err_.find(c.says), std::string::npos) << c.args << ": " << err_;
  }
}

// An output that cannot be written, on a full disk or at a path that cannot be written, and a
// screenshot whose time the run never reaches, end a played run with status 4 and say which.
TEST_F(PlayCommand, OutputsThatCannotBeWrittenExitWithFour) {
  const std::string endAtOnce = "--headless --song 1002 --dev --input " + WriteFile("end.input", "0 key F4\n").string();
  const std::string nowhere = (dir_ / "missing" / "dir").string();
  struct Case {
    std::string args;
    fs::path out;      // standard output, when not the kept file
    std::string says;  // in the message on standard error
  };
  const std::vector<Case> cases = {
      {endAtOnce, "/dev/full", "results record"},
      {endAtOnce + " --trace /dev/full", {}, "trace file '/dev/full'"},
      {endAtOnce + " --trace " + nowhere + "/run.trace", {}, "trace file"},
      {endAtOnce + " --screenshot-at 0:/dev/full", {}, "screenshot '/dev/full'"},
      {endAtOnce + " --screenshot-at 0:" + nowhere + "/shot.png", {}, "screenshot '" + nowhere + "/shot.png'"},
      {"--headless --song 1002 --autoplay --screenshot-at 9999:" + (dir_ / "late.png").string(), {},
       "was not taken"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args, c.out), 4) << c.args << ": " << err_;
    EXPECT_NE(err_.find(c.says), std::string::npos) << c.args << ": " << err_;
  }
  EXPECT_FALSE(fs::exists(dir_ / "late.png"));

  EXPECT_EQ(Vantu("render Prefabs/hud/Sights --size 108x192 --out /dev/full"), 4) << err_;
  EXPECT_EQ(Vantu("render Prefabs/hud/Sights --size 108x192 --out " + nowhere + "/sights.png"), 4) << err_;
  EXPECT_NE(err_.find("cannot write"), std::string::npos) << err_;
  EXPECT_EQ(Vantu("render Prefabs/hud/Sights --size 108x192 --out " + (dir_ / "sights.png").string()), 0) << err_;
}

// The window plays the same run on SDL's dummy video and audio drivers: here the development key
// ends it at once with three stars, and a key closes the record.
// In the window the result panel shows the record and the game goes on from it: nothing ends the
// program but the window's closing (a quit request).
TEST_F(PlayRun, TheWindowGoesOnFromTheResultPanel) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Engine::SetClock(std::make_unique<engine::RealClock>());
  PlayOptions o = Options("1002");
  o.headless = false;
  o.dev = true;
  o.inputFile = WriteFile("keys.input", "0 key F4\n").string();
  Start(o);
  const bool saved = StepUntil([] { return PanelRequests::IsActive(UIType::GAMEOVER) && GameOverPanelUI::resultSaved(); },
                               1000000);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(saved);
  EXPECT_EQ(runner_->record()->stars, 3);
  EXPECT_EQ(runner_->record()->Gold_num, 30);
  EXPECT_FALSE(engine::Engine::quitRequested());
  engine::Engine::RequestQuit();
  EXPECT_EQ(runner_->RunWindow(), PlayRunner::kPlayed);
}

// Without a display the window cannot open: the run ends at once with status 1, rather than
// playing on a driver that shows nothing and then waiting for a key that cannot come.
TEST_F(PlayCommand, TheWindowWithoutADisplayExitsWithOne) {
  const int status = Vantu("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER timeout 30 " +
                           vantu_.string() + " play --song 1002 --data-dir " + (dir_ / "data").string(), {}, false);
  EXPECT_EQ(status, 1) << err_;
  EXPECT_NE(err_.find("No display"), std::string::npos) << err_;
  EXPECT_TRUE(out_.empty()) << out_;
}

// The development keys end a run only with --dev: without it any player could end a run with stars.
TEST_F(PlayRun, DevelopmentKeysNeedTheDevSwitch) {
  for (const bool dev : {false, true}) {
    PlayOptions o = Options("1002");
    o.dev = dev;
    o.inputFile = WriteFile("dev.input", "0 key F2\n").string();
    Start(o);
    for (int i = 0; i < 600 && !runner_->over(); ++i) runner_->Step();
    EXPECT_EQ(runner_->over(), dev);
    if (dev) {
      EXPECT_EQ(runner_->record()->stars, 2);
    }
    Restart();
  }
}

// A chart that cannot be read, cut off or with a bpm that is not a positive number, stops the start
// with status 2, before any scene is built.
TEST_F(PlayRun, AnUnreadableChartExitsWithTwo) {
  const fs::path real = engine::Resources::Root(), root = dir_ / "resources";
  fs::create_directories(root / "Songs" / "daybreak");
  for (const auto& entry : fs::directory_iterator(real))
    if (entry.path().filename() != "Songs") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(real / "Songs" / "daybreak"))
    if (entry.path().extension() == ".ogg")
      fs::create_symlink(entry.path(), root / "Songs" / "daybreak" / entry.path().filename());
  engine::Resources::SetRoot(root);
  const char* kSections = R"("speed":2,"notes":[{"playerSection":true,"entries":[[1000,0,0]]}]}})";
  for (const std::string& chart : {std::string(R"({"song":{"song":"daybreak","bpm":)"),  // cut off
                                  std::string(R"({"song":{"song":"daybreak","bpm":0,)") + kSections,
                                  std::string(R"({"song":{"song":"daybreak","bpm":-120,)") + kSections}) {
    SCOPED_TRACE(chart);
    std::ofstream(root / "Songs" / "daybreak" / "daybreak-easy.json", std::ios::trunc) << chart;
    PlayRunner runner(Options("1002"));
    EXPECT_EQ(runner.Start(), PlayRunner::kUnreadableContent);
    EXPECT_FALSE(runner.released());
    Restart();
    engine::Resources::SetRoot(root);
  }
}

}  // namespace
}  // namespace game::test
