// A run recorded with --record plays back from its recording to the same run: the same trace,
// line for line, and the same results record.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/play/PlayFixture.h"

namespace game::test {
namespace {

TEST_F(PlayRun, ARecordedRunPlaysBackToTheSameTraceAndResults) {
  // Sight moves, the desktop lane keys (whose drags the game makes itself, so they are not
  // recorded), and a pause held for half a second: the song clock stands still over it, so only
  // frame time places the resume.
  const std::string recording = (dir_ / "recorded.input").string();
  PlayOptions o = Options("1002");
  o.inputFile = WriteFile("script.input",
                          "0 move left -130\n0 move right 290\n14060 move left -285\n19000 move right 170\n"
                          "20060 key J\n22500 key P\n+500 key Space\n28060 key K\n")
                    .string();
  o.recordFile = recording;
  Start(o);
  ASSERT_TRUE(PlayToTheEnd());
  const std::string played = trace_;
  const std::string results = runner_->record()->ToJson();
  Restart();  // the recording is closed with its run

  std::ifstream in(recording);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const auto script = InputScript::Parse(text.str(), error);
  ASSERT_TRUE(script) << error;
  int keys = 0, pointers = 0, byFrameTime = 0;
  for (const InputAction& action : script->actions()) {
    EXPECT_TRUE(action.SharesFrame()) << "the recording holds the input, not the script's lines";
    keys += action.verb == InputAction::Verb::KeyDown;
    pointers += action.verb == InputAction::Verb::Pointer;
    byFrameTime += action.afterPrevious;
  }
  EXPECT_EQ(keys, 4);  // J, P, Space, K
  EXPECT_GT(pointers, 0);
  EXPECT_GT(byFrameTime, 0);

  PlayOptions again = Options("1002");
  again.inputFile = recording;
  Start(again);
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(runner_->record()->ToJson(), results);
  EXPECT_EQ(trace_, played);
}

TEST_F(PlayRun, ARecordingThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  PlayOptions o = Options("1002");
  o.recordFile = dir_.string();  // a directory
  PlayRunner runner(o);
  EXPECT_EQ(runner.Start(), PlayRunner::kOutputNotWritten);
}

}  // namespace
}  // namespace game::test
