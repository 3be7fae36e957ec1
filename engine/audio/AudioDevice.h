#pragma once
// An output that pulls mixed frames from an AudioMixer, and the clock its pulls are stamped with.
#include <cstdint>

namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  /// The device clock now, in ticks; every mix is stamped on this clock. Safe from any thread.
  virtual uint64_t NowTicks() const = 0;
  /// Ticks of NowTicks() per second.
  virtual uint64_t TicksPerSecond() const = 0;
};

}  // namespace engine
