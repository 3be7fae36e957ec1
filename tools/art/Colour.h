#pragma once
// Colours of the art descriptions: "#rgb", "#rrggbb" or "#rrggbbaa", straight (not premultiplied) alpha.
#include <optional>
#include <string_view>

namespace tools::art {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

/// Parses a colour text; nothing when it is not one of the three forms.
std::optional<Colour> ParseColour(std::string_view text);

}  // namespace tools::art
