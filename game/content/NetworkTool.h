#pragma once
// The network probe, the device's reachability and the network time: timed routines on the main
// thread that yield to the frame loop while their request is in flight. The caller starts each
// routine on its own component (StartRoutine), so destroying the component drops the request.
#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/Routine.h"
#include "game/content/SaveData.h"

namespace game {

class NetworkTool {
 public:
  /// Waits `probeWaitSeconds`, fetches the probe document (setting "probe_url") with a
  /// `probeTimeoutMs` time-out whatever it answers, then calls back once with pingState =
  /// IsNetworkReachability(). With the setting "offline" nothing is fetched.
  static engine::Routine CheckNetwork(std::function<void(bool)> callback);
  /// True when an interface other than loopback is up or the content base is on this machine;
  /// false whenever the setting "offline" is on.
  static bool IsNetworkReachability();
  /// Fetches the front page of the time site (setting "time_url") with a `timeTimeoutMs` time-out
  /// and reads its "Date" header into netTime, as local time; the device clock stands in when the
  /// request fails or the header cannot be read. Calls back with netTime (the callback may be empty).
  static engine::Routine GetNetDateTime(std::function<void(DateTime)> callback = {});
  /// A "Date" header as local time: "ddd, dd MMM yyyy HH:mm:ss" followed by "GMT" or a "+0…"
  /// offset (both read as universal time), else an ISO 8601 or an offset date; nothing otherwise.
  static std::optional<DateTime> ParseDateHeader(std::string_view text);

  static inline bool pingState = false;  ///< the last probe's answer
  static inline DateTime netTime;        ///< the last network time, local
  /// Seconds the probe waits before its request, and the time-outs (ms); shortened by tests.
  static inline float probeWaitSeconds = 2;
  static inline int probeTimeoutMs = 5000;
  static inline int timeTimeoutMs = 3000;

  static void ResetClassState();
};

}  // namespace game
