#pragma once
// Opens web addresses with the program the setting "url_opener" names. The program is started
// without a shell, the address as its one argument, and never waited for; a reaper collects it
// when it ends, so none is left a zombie.
#include <sys/types.h>

#include <string_view>

#include "engine/core/Result.h"

namespace game {

class UrlOpener {
 public:
  /// Starts the opener for `url` and returns its process id. An address that is not http:// or
  /// https:// is refused, as is an opener that cannot be started.
  static engine::Result<pid_t> Open(std::string_view url);
  /// The address is one the opener may be given.
  static bool IsWebAddress(std::string_view url);
};

}  // namespace game
