#pragma once
// The connectivity probe the ads use: a HEAD request to one of the connectivity sites, moving to
// the next site after each failure.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace game {

class NetworkChecker {
 public:
  /// Sends a HEAD request (a `timeoutMs` limit) to commonurls[urlindex mod 3], so the fourth site is
  /// never asked; on an answer below 400 logs "Network is ok...." and calls back true, otherwise
  /// logs "Network failed....", moves urlindex on and calls back false. Offline, calls back false
  /// without a request.
  static engine::Routine CheckGoogleConnectivity(std::function<void(bool)> callback);

  /// The four sites, read from the setting "connectivity_urls" when the probe first needs them.
  static inline std::vector<std::string> commonurls;
  static inline int urlindex = 0;
  static inline int timeoutMs = 10000;

  static void ResetClassState();
};

}  // namespace game
