#include "engine/audio/AudioSystem.h"

#include <memory>

#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {

// Kept past static destruction: sources destroyed late still find their mixer.
std::unique_ptr<AudioDevice>& Output() {
  static auto* output = new std::unique_ptr<AudioDevice>();
  return *output;
}

void ResetAudio() {
  AudioSystem::CloseDevice();
  AudioSystem::mixer().StopAll();
}
VANTU_REGISTER_RESET(ResetAudio);

}  // namespace

AudioMixer& AudioSystem::mixer() {
  static auto* mixer = new AudioMixer();
  return *mixer;
}

bool AudioSystem::OpenSdlDevice(int bufferFrames) {
  CloseDevice();
  auto device = std::make_unique<SdlAudioDevice>(mixer());
  if (!device->Open(bufferFrames)) return false;
  Output() = std::move(device);
  return true;
}

VirtualAudioDevice& AudioSystem::OpenVirtualDevice() {
  CloseDevice();
  auto device = std::make_unique<VirtualAudioDevice>(mixer());
  VirtualAudioDevice& result = *device;
  Output() = std::move(device);
  return result;
}

void AudioSystem::CloseDevice() { Output().reset(); }

AudioDevice* AudioSystem::device() { return Output().get(); }

VirtualAudioDevice* AudioSystem::virtualDevice() { return dynamic_cast<VirtualAudioDevice*>(Output().get()); }

}  // namespace engine
