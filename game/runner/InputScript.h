#pragma once
// A scripted player: one action per line, "<when> <verb> <arguments>", fired in file order. <when>
// is a song time in ms (the action fires on the first frame at which the song clock has reached
// it, so a paused or rewound clock holds the rest back) or "+MS", frame-time ms after the previous
// action fired (menus have no song clock). Verbs: "move left|right X" (a drag that carries a sight
// toward canvas x X), "tap PATH" (press and release a UI object), "key NAME" (press and release a
// key by SDL name), "wait PANEL" (the lines after it wait until that panel, by asset name, is shown).
// A recorded run (InputRecorder) uses the raw verbs, which go in the frame they are due together:
// "pointer down|move|up X Y [FINGER]" (a pointer step at canvas point X, Y: the 1080-wide layout,
// origin at the centre, y up; the mouse's left button, or finger FINGER from 0), "keydown NAME",
// "keyup NAME" and "scroll DX DY" (a wheel turn in notches).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/UIType.h"

namespace game {

struct InputAction {
  enum class Verb { Move, Tap, Key, Wait, Pointer, KeyDown, KeyUp, Scroll };
  enum class Side { Left, Right };
  enum class Step { Down, Move, Up };

  double songMs = 0;       ///< the song time it waits for; with `afterPrevious` the frame ms after the previous action
  Verb verb = Verb::Move;
  Side side = Side::Left;  ///< Move: which sight
  float x = 0;             ///< Move: target in canvas units; Scroll: notches right
  std::string text;        ///< Tap: the object's path; Key: the key's name; Wait: the panel's asset name
  bool afterPrevious = false;   ///< a "+MS" line
  UIType panel = UIType::MAIN;  ///< Wait: the panel
  float y = 0;                  ///< Scroll: notches away from the user
  Step step = Step::Down;       ///< Pointer: which step
  int pointerId = -1;           ///< Pointer: -1 the mouse, from 0 a finger
  double canvasX = 0, canvasY = 0;  ///< Pointer: the canvas point (in full, so a recording plays back exactly)

  /// Actions due in one frame all go in it: moves and the raw verbs; after a tap or key the rest
  /// waits for the next frame.
  bool SharesFrame() const { return verb != Verb::Tap && verb != Verb::Key && verb != Verb::Wait; }
};

/// The clocks an action waits for, and whether a panel is shown (for "wait").
struct ScriptClocks {
  double songMs = 0;   ///< the song clock
  double frameMs = 0;  ///< unscaled frame time
  bool (*panelShown)(UIType panel) = nullptr;  ///< null: no panel is ever shown
};

class InputScript {
 public:
  /// Reads a script; blank lines and lines starting with '#' are skipped. On a malformed line (a
  /// key name SDL does not know or a panel name no panel has among them), nothing and `error` =
  /// "line N: why".
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  /// Reads the script in `file`; a file that cannot be read, or a directory, is an error too.
  static std::optional<InputScript> Load(const std::string& file, std::string& error);

  InputScript() = default;
  explicit InputScript(std::vector<InputAction> actions) : actions_(std::move(actions)) {}

  /// The next action due by `clocks`, advancing past it; null when none is due. A "wait" whose
  /// panel is shown is passed over within the call (it fires, and the lines after it count from
  /// it). The action lives as long as the script.
  const InputAction* NextDue(const ScriptClocks& clocks);
  /// The next action whose song time the clock has reached (scripts of song-time lines only).
  const InputAction* NextDue(double songMs) { return NextDue(ScriptClocks{songMs, 0, nullptr}); }
  /// Adds an action at the end (autoplay builds its script this way).
  void Append(InputAction action) { actions_.push_back(std::move(action)); }
  const std::vector<InputAction>& actions() const { return actions_; }
  bool finished() const { return next_ >= actions_.size(); }
  /// The action that fires next; null when the script is finished.
  const InputAction* next() const { return finished() ? nullptr : &actions_[next_]; }

 private:
  std::vector<InputAction> actions_;
  std::size_t next_ = 0;
  double firedFrameMs_ = 0;  // frame time at which the previous action fired (0 before any)
};

}  // namespace game
