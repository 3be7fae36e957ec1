// The arguments of `vantu play` and the input script it reads: what is taken, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/runner/InputScript.h"
#include "game/runner/PlayOptions.h"

namespace game {
namespace {

// Lets a test write its arguments as a braced list. The views point at string literals, so they
// stay valid after the vector is gone.
PlayOptionsOrError Parse(std::vector<std::string_view> args) { return ParsePlayOptions(args); }

TEST(PlayOptions, ReadsEveryOption) {
  // Repeatable options are given twice to show that they add up in order instead of replacing each
  // other. Two values also contain their own separator: "3:b:c.png" splits at its first colon into
  // 3 and "b:c.png", and "a=b=c" is kept whole as one setting.
  const auto r = Parse({"--headless", "--song", "1003", "--difficulty", "hard", "--autoplay", "--input", "in.txt",
                        "--record", "r.txt", "--trace", "t.txt", "--screenshot-at", "12.5:a.png", "--screenshot-at", "3:b:c.png", "--size",
                        "720x1280", "--data-dir", "/tmp/d", "--set", "offline=true", "--set", "a=b=c", "--fps", "240",
                        "--dev"});
  // A refused command line leaves options empty, so this has to stop the test before the
  // dereference below; the parser's error text then says which argument failed.
  ASSERT_TRUE(r.options) << r.error;
  const PlayOptions& o = *r.options;
  EXPECT_TRUE(o.headless && o.autoplay && o.dev);
  EXPECT_EQ(o.songId, "1003");
  // The difficulty is stored as a suffix, not as the word typed: "hard" becomes "-hard" and
  // "normal" becomes the empty string.
  EXPECT_EQ(o.difficulty, "-hard");
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.recordFile, "r.txt");
  EXPECT_EQ(o.traceFile, "t.txt");
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].songSeconds, 12.5);
  EXPECT_EQ(o.screenshots[1].file, "b:c.png");  // the file name may hold colons
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.settings, (std::vector<std::string>{"offline=true", "a=b=c"}));
  EXPECT_EQ(o.fps, 240);
}

TEST(PlayOptions, NoArgumentsPlaySong1002InAWindowAtTheCataloguesDifficulty) {
  const auto r = Parse({});
  ASSERT_TRUE(r.options);
  EXPECT_EQ(r.options->songId, "1002");
  EXPECT_FALSE(r.options->headless);
  // No value and an empty value differ: without the option the catalogue's difficulty applies,
  // while an explicit "normal" is stored as "". Code that tests only for an empty string would mix
  // the two up.
  EXPECT_FALSE(r.options->difficulty.has_value());
  EXPECT_EQ(r.options->fps, 60);
  EXPECT_EQ(Parse({"--difficulty", "normal"}).options->difficulty, "");
}

TEST(PlayOptions, RefusesMalformedArguments) {
  // Each list should break one rule only. The malformed screenshot times therefore come with
  // --headless, as without it they would be refused for the window and their own fault would go
  // untested. Options that lack their value, such as a final --song, are refused too.
  const std::vector<std::vector<std::string_view>> wrong = {
      {"--song"},
      {"--difficulty", "extreme"},
      {"--size", "720"},
      {"--size", "0x100"},
      {"--size", "10x10x10"},
      {"--headless", "--screenshot-at", "later:a.png"},
      {"--headless", "--screenshot-at", "-1:a.png"},
      {"--headless", "--screenshot-at", "5:"},
      {"--screenshot-at", "5:a.png"},  // the window takes no screenshots
      {"--fps", "0"},
      {"--fps", "sixty"},
      {"--set", "novalue"},
      {"--set", "=x"},
      {"--trace"},
      {"--loud"},
  };
  for (const auto& args : wrong) {
    const auto r = Parse(args);
    // A refusal has two halves, no options and a non-empty error. The last argument labels the
    // failing case.
    EXPECT_FALSE(r.options) << args.back();
    EXPECT_FALSE(r.error.empty()) << args.back();
  }
}

TEST(GameOptions, ReadsPanelScreenshotsAndRefusesWhatOnlyASongRunTakes) {
  const std::vector<std::string_view> args = {"--headless", "--screenshot-on", "RevivePanel:r.png", "--screenshot-on",
                                              "MainPanel:a:b.png", "--data-dir", "/tmp/d"};
  const auto r = ParseGameOptions(args);
  ASSERT_TRUE(r.options) << r.error;
  ASSERT_EQ(r.options->panelScreenshots.size(), 2u);
  // Panels are given by asset name and stored as the UIType they stand for. As with song
  // screenshots, the first colon ends the name, so "MainPanel:a:b.png" yields the file "a:b.png".
  EXPECT_EQ(r.options->panelScreenshots[0].panel, UIType::REVIVE);
  EXPECT_EQ(r.options->panelScreenshots[1].panel, UIType::MAIN);
  EXPECT_EQ(r.options->panelScreenshots[1].file, "a:b.png");
  EXPECT_TRUE(ParseGameOptions({}).options);

  // The first three are options that ParsePlayOptions accepts but a game run has no use for, even
  // with --headless. The others are an unknown panel, an empty file name, no colon at all, and a
  // panel screenshot without --headless.
  const std::vector<std::vector<std::string_view>> wrong = {
      {"--song", "1002"},
      {"--difficulty", "hard"},
      {"--headless", "--screenshot-at", "1:a.png"},
      {"--headless", "--screenshot-on", "Menu:a.png"},
      {"--headless", "--screenshot-on", "MainPanel:"},
      {"--headless", "--screenshot-on", "MainPanel"},
      {"--screenshot-on", "MainPanel:a.png"},
  };
  for (const auto& wrongArgs : wrong) {
    const auto refused = ParseGameOptions(wrongArgs);
    EXPECT_FALSE(refused.options) << wrongArgs.back();
    EXPECT_FALSE(refused.error.empty()) << wrongArgs.back();
  }
}

TEST(InputScript, ReadsTheThreeVerbsSkippingBlankLinesAndComments) {
  std::string error;
  // The text mixes indentation, a tab between fields, trailing blanks and a CRLF ending; none of
  // these may reach the parsed values. The comment and the blank line yield no action, so four
  // remain.
  const auto script = InputScript::Parse(
      "# warm-up\n\n1500 move left -285\n  1600.5\tmove right 290  \n2000 tap Pause\n2100 key Left Shift\r\n", error);
  ASSERT_TRUE(script) << error;
  const auto& a = script->actions();
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].verb, InputAction::Verb::Move);
  EXPECT_EQ(a[0].side, InputAction::Side::Left);
  EXPECT_FLOAT_EQ(a[0].x, -285);
  EXPECT_EQ(a[1].songMs, 1600.5);
  EXPECT_EQ(a[1].side, InputAction::Side::Right);
  EXPECT_EQ(a[2].verb, InputAction::Verb::Tap);
  EXPECT_EQ(a[2].text, "Pause");
  EXPECT_EQ(a[3].verb, InputAction::Verb::Key);
  // A key name runs to the end of its line, so the inner space stays while the carriage return is
  // dropped.
  EXPECT_EQ(a[3].text, "Left Shift");
}

TEST(InputScript, ReadsTheRecordedVerbsWhichShareAFrame) {
  std::string error;
  // Times come in both forms here, "+MS" after the previous action and plain song time, and songMs
  // holds the number in either case. A pointer line without a finger means the mouse, id -1; a
  // fourth number such as 8 is the finger.
  const auto script = InputScript::Parse(
      "+16.666666666666668 pointer down -12.5 300\n0 pointer move 1 -2 8\n0 pointer up 1 -2 8\n"
      "+0 keydown Left Shift\n+0 keyup J\n+0 scroll 0 -1\n",
      error);
  ASSERT_TRUE(script) << error;
  const auto& a = script->actions();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].verb, InputAction::Verb::Pointer);
  EXPECT_EQ(a[0].step, InputAction::Step::Down);
  EXPECT_EQ(a[0].songMs, 16.666666666666668);  // read back to the same number as written
  EXPECT_EQ(a[0].pointerId, -1);                // the mouse
  EXPECT_EQ(a[0].canvasX, -12.5);
  EXPECT_EQ(a[0].canvasY, 300);
  EXPECT_EQ(a[1].step, InputAction::Step::Move);
  EXPECT_EQ(a[2].step, InputAction::Step::Up);
  EXPECT_EQ(a[2].pointerId, 8);
  EXPECT_EQ(a[3].verb, InputAction::Verb::KeyDown);
  EXPECT_EQ(a[3].text, "Left Shift");
  EXPECT_EQ(a[4].verb, InputAction::Verb::KeyUp);
  EXPECT_EQ(a[5].verb, InputAction::Verb::Scroll);
  EXPECT_FLOAT_EQ(a[5].y, -1);
  // Sharing a frame depends on the verb, not on the form of the time: the plain "0 pointer" lines
  // qualify just as the "+0" ones do.
  for (const InputAction& action : a) EXPECT_TRUE(action.SharesFrame());
}

TEST(InputScript, NamesTheLineOfAMalformedAction) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"soon move left 3", "line 1: 'soon' is not a song time in ms nor +MS after the previous action"},
      {"\n-5 tap X", "line 2: '-5' is not a song time in ms nor +MS after the previous action"},
      {"+-5 tap X", "line 1: '+-5' is not a song time in ms nor +MS after the previous action"},
      {"10 jump", "line 1: unknown verb 'jump' (move, tap, key, wait, pointer, keydown, keyup or scroll)"},
      {"10 pointer press 1 2", "line 1: pointer needs down, move or up, not 'press'"},
      {"10 pointer down 1", "line 1: pointer needs a canvas x and y, not '1 '"},
      {"10 pointer up 1 2 10", "line 1: a pointer's finger is a number from 0 to 9, not '10'"},
      {"10 pointer up 1 2 3 4", "line 1: pointer takes a step, x, y and a finger only"},
      {"10 keyup Spacebar", "line 1: unknown key 'Spacebar' (SDL key names, as Space, Return, Left Shift)"},
      {"10 scroll 1", "line 1: scroll needs the notches right and away, as 0 1"},
      {"10 move up 3", "line 1: move needs left or right, not 'up'"},
      {"10 move left far", "line 1: move needs a canvas x, not 'far'"},
      {"10 move left 3 4", "line 1: move takes a side and an x only"},
      {"10 tap", "line 1: tap needs a path"},
      {"10 key   ", "line 1: key needs a key name"},
      {"1 key Space\n10 key Spacebar", "line 2: unknown key 'Spacebar' (SDL key names, as Space, Return, Left Shift)"},
      {"+0 wait", "line 1: wait needs a panel name"},
      {"+0 wait mainpanel", "line 1: unknown panel 'mainpanel' (asset names, as MainPanel)"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    // One bad line rejects the whole script, even when the lines before it are good, as in the
    // case with a valid "1 key Space" first.
    EXPECT_FALSE(InputScript::Parse(text, error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(InputScript, FiresInFileOrderOnceTheClockReachesEachTime) {
  std::string error;
  auto script = InputScript::Parse("100 key A\n50 key B\n100 key C\n", error);
  ASSERT_TRUE(script);
  // A null result consumes nothing, so the same action is offered again at a later time.
  EXPECT_EQ(script->NextDue(99), nullptr);
  // An earlier time after a later one waits for it: the file's order holds.
  ASSERT_NE(script->NextDue(100), nullptr);
  // Each successful call hands out one action and moves on, so a caller repeats it until null to
  // get everything due. A went at the call above; B, due since 50, and C follow at the same clock.
  EXPECT_EQ(script->NextDue(100)->text, "B");
  EXPECT_EQ(script->NextDue(100)->text, "C");
  EXPECT_EQ(script->NextDue(1e9), nullptr);
  EXPECT_TRUE(script->finished());
}

// Menus have no song clock: "+MS" lines count frame time from the action before them, and a wait
// holds every line after it until its panel shows, whatever their clock.
TEST(InputScript, FrameTimeLinesCountFromThePreviousActionAndWaitsHoldTheRest) {
  std::string error;
  auto script = InputScript::Parse("+100 tap A\n+0 wait RevivePanel\n+50 tap B\n0 tap C\n+20 key Space\n", error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->actions()[0].afterPrevious);
  EXPECT_EQ(script->actions()[1].verb, InputAction::Verb::Wait);
  EXPECT_EQ(script->actions()[1].panel, UIType::REVIVE);

  static bool reviveShown = false;
  // The flag is static so that the lambda below can read it without a capture. It keeps its value
  // between runs of the test, hence the reset.
  reviveShown = false;
  auto at = [](double frameMs) {
    // The song clock is far past every line, so a plain song-time line such as "0 tap C" can only
    // be held back by the order of the file and the wait.
    return ScriptClocks{1e9, frameMs, [](UIType panel) { return panel == UIType::REVIVE && reviveShown; }};
  };
  EXPECT_EQ(script->NextDue(at(99)), nullptr);
  ASSERT_NE(script->NextDue(at(100)), nullptr);
  EXPECT_EQ(script->NextDue(at(5000)), nullptr) << "a song-time line passed a wait whose panel is not shown";
  reviveShown = true;
  // This call passes the wait without returning it, since a wait is not an action for the caller.
  // It also sets the new starting point: B is due at 6000 + 50 = 6050.
  EXPECT_EQ(script->NextDue(at(6000)), nullptr) << "+50 counts from the wait, which fired at 6000";
  EXPECT_EQ(script->NextDue(at(6050))->text, "B");
  EXPECT_EQ(script->NextDue(at(6050))->text, "C");
  // The +20 counts from when C fired, 6050, not from C's written time of 0, so the key is due at
  // 6070 and not a millisecond sooner.
  EXPECT_EQ(script->NextDue(at(6069)), nullptr);
  EXPECT_EQ(script->NextDue(at(6070))->text, "Space");
  EXPECT_TRUE(script->finished());

  // Without a panel query nothing is ever shown.
  auto waiting = InputScript::Parse("+0 wait MainPanel\n0 tap A\n", error);
  ASSERT_TRUE(waiting);
  // Both clocks are far ahead, so only the wait can be holding the tap. A null query must count as
  // "not shown" and must not be called.
  EXPECT_EQ(waiting->NextDue(ScriptClocks{1e9, 1e9, nullptr}), nullptr);
}

}  // namespace
}  // namespace game
