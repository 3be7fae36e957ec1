#pragma once
// The update server's answer: whether it is valid and the content base address it gives.
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace game {

class HttpSever {
 public:
  /// True when `text` is a JSON object whose "head"."code" has the text "200" (a string or a number).
  static bool CheckDataCode(std::string_view text);
  /// The content base address of a valid answer: its "data"."url" when that is an http or https
  /// address with a host and no user information, query or fragment, without a trailing slash.
  /// The error says what was wrong with the answer.
  static engine::Result<std::string> ContentBaseOf(std::string_view text);
  /// True when `url` is such an address.
  static bool IsContentBase(std::string_view url);
};

}  // namespace game
