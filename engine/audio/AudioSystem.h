#pragma once
// The process-wide mixer that audio sources play through, and the one output device it feeds.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/VirtualAudioDevice.h"

namespace engine {

class AudioSystem {
 public:
  /// The mixer of every AudioSource; made on first use, never destroyed.
  static AudioMixer& mixer();

  /// Replaces the output with SDL's default device; false (and a log line) when none opens, and
  /// the sources then hold their positions until a device is opened.
  static bool OpenSdlDevice(int bufferFrames = SdlAudioDevice::kDefaultBufferFrames);
  /// Replaces the output with a virtual device that the headless driver advances with its clock;
  /// the device lives until CloseDevice or the next Open.
  static VirtualAudioDevice& OpenVirtualDevice();
  /// Closes the output, if any.
  static void CloseDevice();
  /// The output now, or nullptr.
  static AudioDevice* device();
  /// The virtual output now, or nullptr when the output is SDL's or there is none.
  static VirtualAudioDevice* virtualDevice();
};

}  // namespace engine
