#pragma once
// The desktop's keys of a run: two for each sight (its two lanes) and two for the pause, by SDL
// key name. Kept in "bindings.json" in the data directory, read at start-up and written whole
// (through a temporary file and a rename) whenever a key changes. Escape stays the back key: it
// cannot be bound, and no key serves two actions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace game {

/// What a bound key does. The four lanes in the sights' order: the left sight's Left and Down, the
/// right sight's Up and Right.
enum class KeyAction : std::uint8_t { LeftLane, DownLane, UpLane, RightLane, Pause, PauseAlt };
inline constexpr std::size_t kKeyActionCount = 6;

/// Why a key was not bound.
struct KeyBindingError {
  enum class Kind { Unknown, BackKey, Taken, NotWritten };
  Kind kind = Kind::Unknown;
  std::string message;
  const std::string& Message() const { return message; }
};

class KeyBindings {
 public:
  static constexpr std::string_view kFileName = "bindings.json";
  static constexpr std::string_view kBackKey = "Escape";

  /// The keys in use: the defaults until Load or Rebind change them.
  static const KeyBindings& Current();
  /// D, F, J, K, Space and P.
  static KeyBindings Defaults();
  /// "bindings.json" in the data directory.
  static std::filesystem::path File();
  /// Reads File() into Current(). No file keeps the defaults; a file that cannot be used as a whole
  /// (not JSON, a key SDL does not know, Escape, a key named twice) is a warning and changes nothing.
  static void Load();
  /// Binds `action` to `key` and writes the file. Refused, with nothing changed, for a name SDL does
  /// not know, the back key and a key another action has. When the file cannot be written the key
  /// is still bound for this session and the error says so (NotWritten).
  static engine::Result<void, KeyBindingError> Rebind(KeyAction action, std::string_view key);
  /// Back to the defaults (a class-wide reset; the file is left alone).
  static void ResetClassState();

  /// The SDL name of the key bound to `action` ("D", "Space").
  const std::string& Key(KeyAction action) const { return names_[Index(action)]; }
  /// Its SDL key code.
  std::int32_t Code(KeyAction action) const { return codes_[Index(action)]; }
  /// The action `keycode` is bound to, if any.
  std::optional<KeyAction> ActionOf(std::int32_t keycode) const;

  /// The same keys, as the file stores them.
  std::string ToJson() const;
  /// Keys read from the file's text; the error names what makes it unusable.
  static engine::Result<KeyBindings> FromJson(std::string_view text);

  bool operator==(const KeyBindings& other) const { return codes_ == other.codes_; }

 private:
  static std::size_t Index(KeyAction action) { return static_cast<std::size_t>(action); }
  /// Sets `action`'s key by name; false for a name SDL does not know.
  bool Set(KeyAction action, std::string_view name);

  std::array<std::string, kKeyActionCount> names_;
  std::array<std::int32_t, kKeyActionCount> codes_{};
};

}  // namespace game
