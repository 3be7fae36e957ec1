#pragma once
// A state of a character or sight machine, and the table that holds a machine's states by key.
#include <array>
#include <cstddef>
#include <memory>

namespace game {

/// One state of a machine: entered, stayed in once per frame while current, left.
class Isstate {
 public:
  virtual ~Isstate() = default;
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;
  virtual void OnStay() = 0;
};

/// The states of a machine under their keys (an enumeration of values 0 to N - 1), made once
/// before the machine's first frame. States point back at their machine, so the copy of a machine
/// (an instantiated object) starts with an empty table and makes its own.
template <class Key, std::size_t N>
class StateTable {
 public:
  StateTable() = default;
  StateTable(const StateTable&) {}
  StateTable& operator=(const StateTable&) { return *this; }

  void Register(Key key, std::unique_ptr<Isstate> state) { states_[Index(key)] = std::move(state); }
  /// The state under `key`, or null when none is registered there.
  Isstate* Find(Key key) const { return Index(key) < N ? states_[Index(key)].get() : nullptr; }
  /// Leaves `current` (if any) and enters the state under `key`; entering the current state again
  /// runs both its exit and its entry. A key without a state changes nothing.
  void Enter(Isstate*& current, Key key) const {
    Isstate* next = Find(key);
    if (next == nullptr) return;
    if (current != nullptr) current->OnExit();
    current = next;
    current->OnEnter();
  }

 private:
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
  std::array<std::unique_ptr<Isstate>, N> states_;
};

}  // namespace game
