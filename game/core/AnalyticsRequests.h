#pragma once
// How the layers below the services send analytics events: the services install the writer when
// their module is registered; until then an event is dropped without a word.
#include <optional>
#include <string_view>

namespace game {

class AnalyticsRequests {
 public:
  /// Writes one event; a label without a value gets the writer's default value.
  using Writer = void (*)(std::string_view name, std::string_view label, std::optional<std::string_view> value);

  static void Install(Writer writer) { writer_ = writer; }
  static void Event(std::string_view name, std::string_view label, std::optional<std::string_view> value = {}) {
    if (writer_) writer_(name, label, value);
  }

 private:
  static inline Writer writer_ = nullptr;
};

}  // namespace game
