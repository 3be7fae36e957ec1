#pragma once
// A list of listeners (a button's onClick, a slider's onValueChanged, a scroll view's position).
// Listeners are called in the order added; one added while the list runs is first called the next
// time.
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class UiEventOf {
 public:
  using Listener = std::function<void(Args...)>;

  /// Adds a listener; returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
  }
  /// Removes a listener (also from a list that is running: it is not called after this).
  void RemoveListener(int id) {
    for (Entry& e : listeners_)
      if (e.id == id) e.call = nullptr;
  }
  void RemoveAllListeners() {
    for (Entry& e : listeners_) e.call = nullptr;
  }
  /// Calls every listener.
  void Invoke(Args... args) {
    ++running_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i)
      if (listeners_[i].call) {
        Listener copy = listeners_[i].call;  // the listener may remove itself while it runs
        copy(args...);
      }
    if (--running_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.call; });
  }
  int listenerCount() const {
    int n = 0;
    for (const Entry& e : listeners_) n += e.call ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    int id;
    Listener call;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
  int running_ = 0;
};

/// Listeners without arguments.
using UiEvent = UiEventOf<>;
/// Listeners of one value.
template <class T>
using UiValueEvent = UiEventOf<T>;

}  // namespace engine
