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

  /// Replaces the output with SDL's default device, or SDL's silent driver when there is no sound
  /// card (the clock still runs in real time); false and a log line when neither opens.
  static bool OpenSdlDevice(int bufferFrames = SdlAudioDevice::kDefaultBufferFrames);
  /// Replaces the output with a virtual device; the device lives until CloseDevice or the next
  /// Open. Headless frames open one themselves and advance it by each frame's unscaled time.
  static VirtualAudioDevice& OpenVirtualDevice();
  /// Closes the output, if any.
  static void CloseDevice();
  /// The output now, or nullptr.
  static AudioDevice* device();
  /// The virtual output now, or nullptr when the output is SDL's or there is none.
  static VirtualAudioDevice* virtualDevice();

  /// Closes the output, silences the mixer and forgets the headless feed (a class-wide reset).
  static void ResetClassState();
  /// Adds the headless feed to the Input phase (the installer of EngineSystem::HeadlessAudio).
  static void InstallFrameSystem();
};

}  // namespace engine
