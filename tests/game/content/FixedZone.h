#pragma once
// A fixed time zone for the length of a test (nine hours east of UTC, no daylight saving), so local
// times read the same on every machine.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace game {

/// Sets TZ and restores the old one.
class FixedZone {
 public:
  FixedZone() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  ~FixedZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace game
