/*
 * Parses a text script into a list of actions and hands them out in order as the clocks reach
 * them. Load reads a whole file and passes it to Parse, which gives up at the first bad line, so a
 * script is never partly loaded. NextDue then moves one cursor through the list: it tests the
 * action at the cursor, and the frame time at which that fires becomes the base for a following
 * +MS line.
 */
#include "game/runner/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/Input.h"

namespace game {
namespace {

// Carriage returns count as blanks, so files with CRLF line ends parse the same.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Splits off the first word of `rest`.
std::string_view Word(std::string_view& rest) {
  // At the end of a line the result is an empty word, which the number checks in Parse reject as a
  // missing argument.
  rest = Trim(rest);
  const auto end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return word;
}

template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole word must be a number: 12x stops before the x and fails. from_chars also accepts inf
  // and nan, which are refused here because a line timed so would never come due.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(static_cast<double>(out));
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
  InputScript script;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    auto fail = [&](std::string why) {
      error = "line " + std::to_string(lineNumber) + ": " + std::move(why);
      return std::nullopt;
    };
    InputAction action;
    std::string_view rest = line;
    const std::string_view time = Word(rest);
    action.afterPrevious = time.starts_with('+');
    // from_chars takes no leading plus, so it is cut off first: +250 is read as 250 with
    // afterPrevious set.
    if (!ParseNumber(action.afterPrevious ? time.substr(1) : time, action.songMs) || action.songMs < 0)
      return fail("'" + std::string(time) + "' is not a song time in ms nor +MS after the previous action");
    const std::string_view verb = Word(rest);
    if (verb == "move") {
      action.verb = InputAction::Verb::Move;
      const std::string_view side = Word(rest);
      if (side == "left") action.side = InputAction::Side::Left;
      else if (side == "right") action.side = InputAction::Side::Right;
      else return fail("move needs left or right, not '" + std::string(side) + "'");
      const std::string_view x = Word(rest);
      if (!ParseNumber(x, action.x)) return fail("move needs a canvas x, not '" + std::string(x) + "'");
      if (!Trim(rest).empty()) return fail("move takes a side and an x only");
    } else if (verb == "tap" || verb == "key") {
      action.verb = verb == "tap" ? InputAction::Verb::Tap : InputAction::Verb::Key;
      action.text = Trim(rest);  // key names may hold spaces ("Left Shift")
      if (action.text.empty()) return fail(std::string(verb) + (verb == "tap" ? " needs a path" : " needs a key name"));
      if (action.verb == InputAction::Verb::Key && !engine::Input::IsKeyName(action.text))
        return fail("unknown key '" + action.text + "' (SDL key names, as Space, Return, Left Shift)");
    } else if (verb == "pointer") {
      action.verb = InputAction::Verb::Pointer;
      const std::string_view step = Word(rest);
      if (step == "down") action.step = InputAction::Step::Down;
      else if (step == "move") action.step = InputAction::Step::Move;
      else if (step == "up") action.step = InputAction::Step::Up;
      else return fail("pointer needs down, move or up, not '" + std::string(step) + "'");
      // The initialisers run left to right, so x is taken before y.
      const std::string_view x = Word(rest), y = Word(rest);
      if (!ParseNumber(x, action.canvasX) || !ParseNumber(y, action.canvasY))
        return fail("pointer needs a canvas x and y, not '" + std::string(x) + " " + std::string(y) + "'");
      const std::string_view finger = Word(rest);
      // Left out, the finger stays -1, the mouse; written out, it must be 0 or more, so -1 itself
      // is refused.
      if (!finger.empty() && (!ParseNumber(finger, action.pointerId) || action.pointerId < 0 ||
                              action.pointerId >= engine::Input::kMaxTouches))
        return fail("a pointer's finger is a number from 0 to " + std::to_string(engine::Input::kMaxTouches - 1) +
                    ", not '" + std::string(finger) + "'");
      if (!Trim(rest).empty()) return fail("pointer takes a step, x, y and a finger only");
    } else if (verb == "keydown" || verb == "keyup") {
      action.verb = verb == "keydown" ? InputAction::Verb::KeyDown : InputAction::Verb::KeyUp;
      action.text = Trim(rest);
      if (!engine::Input::IsKeyName(action.text))
        return fail("unknown key '" + action.text + "' (SDL key names, as Space, Return, Left Shift)");
    } else if (verb == "scroll") {
      action.verb = InputAction::Verb::Scroll;
      const std::string_view x = Word(rest), y = Word(rest);
      if (!ParseNumber(x, action.x) || !ParseNumber(y, action.y) || !Trim(rest).empty())
        return fail("scroll needs the notches right and away, as 0 1");
    } else if (verb == "wait") {
      action.verb = InputAction::Verb::Wait;
      action.text = Trim(rest);
      const auto known = std::find(UInames.begin(), UInames.end(), action.text);
      if (action.text.empty()) return fail("wait needs a panel name");
      if (known == UInames.end()) return fail("unknown panel '" + action.text + "' (asset names, as MainPanel)");
      // The name's position in UInames is taken as the UIType value, so the two must keep the same
      // order.
      action.panel = static_cast<UIType>(known - UInames.begin());
    } else {
      return fail("unknown verb '" + std::string(verb) + "' (move, tap, key, wait, pointer, keydown, keyup or scroll)");
    }
    script.actions_.push_back(std::move(action));
  }
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& file, std::string& error) {
  std::error_code ignored;
  // Tested first because on some platforms a directory opens as a stream and fails only on
  // reading. A path that does not exist passes this test and is caught by the open below.
  if (std::filesystem::is_directory(file, ignored)) {
    error = "'" + file + "' is a directory, not a script";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read '" + file + "'";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto script = Parse(text.str(), error);
  if (!script) error = file + ": " + error;
  return script;
}

const InputAction* InputScript::NextDue(const ScriptClocks& clocks) {
  while (next_ < actions_.size()) {
    const InputAction& action = actions_[next_];
    // For "5000 tap A" then "+200 key Space": if the tap fires at frame time 8010, the key is due
    // from 8210. The base is the frame the action really fired in, so delays carry forward.
    const bool timeReached = action.afterPrevious ? clocks.frameMs - firedFrameMs_ >= action.songMs
                                                  : clocks.songMs >= action.songMs;
    // Later lines are not looked at, so one with an earlier song time still waits its turn.
    if (!timeReached) return nullptr;
    if (action.verb == InputAction::Verb::Wait && !(clocks.panelShown && clocks.panelShown(action.panel)))
      return nullptr;
    // The cursor moves before the return, so an action is handed out once. A wait stamps the time
    // too and the loop goes on, so a +0 line after it can fire in the same call.
    ++next_;
    firedFrameMs_ = clocks.frameMs;
    if (action.verb != InputAction::Verb::Wait) return &action;
  }
  return nullptr;
}

}  // namespace game
