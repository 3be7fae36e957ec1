/*
 * Turns a hash-prefixed hex text into channels from 0 to 1, checking all digits first, so the
 * decoding below cannot meet HexDigit's -1.
 */
#include "tools/art/Colour.h"

namespace tools::art {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Colour> ParseColour(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.remove_prefix(1);
  for (char c : text) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  double channels[4] = {0, 0, 0, 1};
  if (text.size() == 3) {
    // A short digit counts as a doubled one, since d * 16 + d is d * 17: "8" gives 136 / 255, just
    // like "88".
    for (int i = 0; i < 3; ++i) channels[i] = HexDigit(text[static_cast<std::size_t>(i)]) * 17 / 255.0;
  } else if (text.size() == 6 || text.size() == 8) {
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
      channels[i] = (HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1])) / 255.0;
    }
  } else {
    return std::nullopt;
  }
  return Colour{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace tools::art
