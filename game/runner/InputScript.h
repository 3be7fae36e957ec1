#pragma once
// A scripted player: one action per line, "<song ms> <verb> <arguments>", fired in file order, each
// on the first frame at which the song clock has reached its time (a paused or rewound clock holds
// the rest back). Verbs: "move left|right X" (a drag that carries a sight toward canvas x X),
// "tap PATH" (press and release a UI object), "key NAME" (press and release a key by SDL name).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct InputAction {
  enum class Verb { Move, Tap, Key };
  enum class Side { Left, Right };

  double songMs = 0;
  Verb verb = Verb::Move;
  Side side = Side::Left;  ///< Move: which sight
  float x = 0;             ///< Move: target in canvas units
  std::string text;        ///< Tap: the object's path; Key: the key's name
};

class InputScript {
 public:
  /// Reads a script; blank lines and lines starting with '#' are skipped. On a malformed line (a
  /// key name SDL does not know among them), nothing and `error` = "line N: why".
  static std::optional<InputScript> Parse(std::string_view text, std::string& error);
  /// Reads the script in `file`; a file that cannot be read, or a directory, is an error too.
  static std::optional<InputScript> Load(const std::string& file, std::string& error);

  InputScript() = default;
  explicit InputScript(std::vector<InputAction> actions) : actions_(std::move(actions)) {}

  /// The next action whose time the clock has reached, advancing past it; null when none is due.
  /// The action lives as long as the script.
  const InputAction* NextDue(double songMs);
  /// Adds an action at the end (autoplay builds its script this way).
  void Append(InputAction action) { actions_.push_back(std::move(action)); }
  const std::vector<InputAction>& actions() const { return actions_; }
  bool finished() const { return next_ >= actions_.size(); }

 private:
  std::vector<InputAction> actions_;
  std::size_t next_ = 0;
};

}  // namespace game
