/*
 * Keeps the key bindings in use and moves them to and from a JSON file. Load and Rebind both build
 * a separate KeyBindings, check it, and only then copy it over the stored one, so a refused change
 * leaves the keys in use alone. Set is the one way a key enters the arrays, which keeps each name
 * and its code in step.
 */
#include "game/flow/KeyBindings.h"

#include <fstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Input.h"
#include "engine/platform/RegularFile.h"

namespace game {
namespace {

// The file's members, each two keys: the actions in order.
constexpr std::string_view kMembers[] = {"leftSight", "rightSight", "pause"};
// A bindings file is a few lines; anything much larger is not one.
constexpr std::uint64_t kMaxFileBytes = 64 * 1024;

// Starts from the defaults, so Current() has a full set of keys even before Load runs.
KeyBindings& Stored() {
  static KeyBindings bindings = KeyBindings::Defaults();
  return bindings;
}

// Relies on the actions being numbered from 0 without gaps, in the order of the arrays.
KeyAction ActionAt(std::size_t index) { return static_cast<KeyAction>(index); }

/// Why `bindings` cannot be used: the back key bound, or one key for two actions ("" when fine).
std::string Conflict(const KeyBindings& bindings) {
  const std::int32_t back = engine::Input::KeyCode(KeyBindings::kBackKey);
  for (std::size_t i = 0; i < kKeyActionCount; ++i) {
    const std::int32_t code = bindings.Code(ActionAt(i));
    if (code == back) return "Escape is the back key";
    // Compares key codes rather than names, and starts past i so that each pair is checked once.
    for (std::size_t j = i + 1; j < kKeyActionCount; ++j)
      if (bindings.Code(ActionAt(j)) == code) return "\"" + bindings.Key(ActionAt(i)) + "\" is bound twice";
  }
  return "";
}

engine::Result<void> WriteAtomically(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temp = path;
  // The temporary file lies in the same folder as the target, so the rename does not have to cross
  // file systems.
  temp += ".temp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at that point still shows in the test
    // below. Left to the destructor, the failure would go unnoticed and a cut-off file would
    // replace the good one.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return engine::Error{"cannot write " + temp.string()};
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);  // a reader finds the old file or the new one, whole
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return engine::Error{"cannot move " + temp.string() + " into place: " + error.message()};
  }
  return {};
}

}  // namespace

const KeyBindings& KeyBindings::Current() { return Stored(); }

KeyBindings KeyBindings::Defaults() {
  KeyBindings b;
  constexpr std::string_view kKeys[kKeyActionCount] = {"D", "F", "J", "K", "Space", "P"};
  for (std::size_t i = 0; i < kKeyActionCount; ++i) b.Set(ActionAt(i), kKeys[i]);
  return b;
}

std::filesystem::path KeyBindings::File() { return engine::DataPaths::DataDir() / kFileName; }

void KeyBindings::ResetClassState() { Stored() = Defaults(); }

bool KeyBindings::Set(KeyAction action, std::string_view name) {
  const std::int32_t code = engine::Input::KeyCode(name);
  if (code == 0) return false;
  // Stores SDL's own name for the code, not the text passed in, so the file and messages use one
  // spelling.
  names_[Index(action)] = engine::Input::KeyName(code);
  codes_[Index(action)] = code;
  return true;
}

std::optional<KeyAction> KeyBindings::ActionOf(std::int32_t keycode) const {
  // Code 0 stands for no key, so it matches no action.
  for (std::size_t i = 0; i < kKeyActionCount; ++i)
    if (codes_[i] == keycode && keycode != 0) return ActionAt(i);
  return std::nullopt;
}

std::string KeyBindings::ToJson() const {
  // The ordered type writes members in the order they are added; the plain one would sort them by
  // name.
  nlohmann::ordered_json json;
  // Member m holds actions 2m and 2m + 1: "pause" is m = 2, so it takes actions 4 and 5, Pause and
  // PauseAlt.
  for (std::size_t m = 0; m < std::size(kMembers); ++m)
    json[std::string(kMembers[m])] = {names_[2 * m], names_[2 * m + 1]};
  return json.dump(2) + "\n";
}

engine::Result<KeyBindings> KeyBindings::FromJson(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // fails the next test.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return engine::Error{"not a JSON object"};
  KeyBindings read = Defaults();
  for (std::size_t m = 0; m < std::size(kMembers); ++m) {
    const auto member = json.find(std::string(kMembers[m]));
    if (member == json.end()) continue;  // that pair keeps its defaults
    if (!member->is_array() || member->size() != 2)
      return engine::Error{"\"" + std::string(kMembers[m]) + "\" is not a list of two key names"};
    for (std::size_t k = 0; k < 2; ++k) {
      const nlohmann::json& name = (*member)[k];
      if (!name.is_string() || !read.Set(ActionAt(2 * m + k), name.get<std::string>()))
        return engine::Error{"\"" + std::string(kMembers[m]) + "\" names a key SDL does not know: " + name.dump()};
    }
  }
  // Checked once all members are read, so a file may swap keys between actions. It also catches a
  // clash with a default: a file with only "pause": ["D", "P"] fails because the left lane still
  // has D.
  if (const std::string conflict = Conflict(read); !conflict.empty()) return engine::Error{conflict};
  return read;
}

void KeyBindings::Load() {
  const std::filesystem::path file = File();
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  auto text = engine::RegularFile::ReadText(file, kMaxFileBytes);
  if (!text) {
    engine::Log::Warning("Key bindings: " + text.error().Message() + "; the keys stay as they are");
    return;
  }
  auto read = FromJson(text.value());
  if (!read) {
    engine::Log::Warning("Key bindings: " + file.string() + ": " + read.error().Message() +
                         "; the keys stay as they are");
    return;
  }
  Stored() = std::move(read).value();
}

engine::Result<void, KeyBindingError> KeyBindings::Rebind(KeyAction action, std::string_view key) {
  using Kind = KeyBindingError::Kind;
  KeyBindings next = Current();
  if (!next.Set(action, key)) return KeyBindingError{Kind::Unknown, "no key is called \"" + std::string(key) + "\""};
  const std::int32_t code = next.Code(action);
  if (code == engine::Input::KeyCode(kBackKey)) return KeyBindingError{Kind::BackKey, "Escape is the back key"};
  // Asks the current keys, not next: for F on LeftLane, next would find LeftLane itself first and
  // hide that DownLane holds F. An action may be given the key it already has.
  if (const std::optional<KeyAction> holder = Current().ActionOf(code); holder && *holder != action)
    return KeyBindingError{Kind::Taken, "\"" + next.Key(action) + "\" is bound to another action"};
  // Stored before the write, so the key holds for this session even if the file cannot be written.
  Stored() = next;
  const auto written = WriteAtomically(File(), next.ToJson());
  if (!written) {
    engine::Log::Error("Key bindings: " + written.error().Message() + "; the new key lasts until the game closes");
    return KeyBindingError{Kind::NotWritten, written.error().Message()};
  }
  return {};
}

}  // namespace game
