#pragma once
// The real output: SDL's default audio device at 48 kHz float stereo, pulling from the mixer on
// SDL's audio thread. Each callback is stamped with SDL's performance counter.
#include <SDL.h>

#include <cstdint>

#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioMixer;

class SdlAudioDevice final : public AudioDevice {
 public:
  /// 10 ms at 48 kHz: a whole number of milliseconds, which SDL's timer-driven drivers keep exactly.
  static constexpr int kDefaultBufferFrames = 480;

  /// `mixer` must outlive the device.
  explicit SdlAudioDevice(AudioMixer& mixer);
  /// Closes the device if it is open.
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  /// Opens and starts the default output with `bufferFrames` per callback (the driver is chosen by
  /// SDL, e.g. SDL_AUDIODRIVER=dummy). With `silentFallback`, a driver that cannot open a device
  /// is replaced at once by SDL's silent one (its clock runs in real time) without starting SDL's
  /// audio anew. False and a log line when no device opens.
  bool Open(int bufferFrames = kDefaultBufferFrames, bool silentFallback = false);
  /// Stops the callbacks and closes the device; positions keep what was reached.
  void Close();
  bool isOpen() const { return device_ != 0; }
  /// Frames per callback granted by SDL (0 while closed).
  int bufferFrames() const { return bufferFrames_; }

  uint64_t NowTicks() const override { return SDL_GetPerformanceCounter(); }
  uint64_t TicksPerSecond() const override { return SDL_GetPerformanceFrequency(); }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  AudioMixer& mixer_;
  SDL_AudioDeviceID device_ = 0;
  int bufferFrames_ = 0;
};

}  // namespace engine
