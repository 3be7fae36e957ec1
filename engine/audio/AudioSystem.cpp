#include "engine/audio/AudioSystem.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Kept past static destruction: sources destroyed late still find their mixer.
std::unique_ptr<AudioDevice>& Output() {
  static auto* output = new std::unique_ptr<AudioDevice>();
  return *output;
}

// Headless frames: the virtual device consumes the frame's unscaled time before anything reads
// the clock (time scale 0 pauses the game, not the sound).
struct HeadlessFeed {
  const VirtualAudioDevice* device = nullptr;
  double fedUntil = 0;  // unscaled engine time consumed so far
};
HeadlessFeed& Feed() {
  static HeadlessFeed feed;
  return feed;
}

void FeedHeadlessAudio() {
  if (!Engine::headless()) return;
  VirtualAudioDevice* device = AudioSystem::virtualDevice();
  if (device == nullptr) device = &AudioSystem::OpenVirtualDevice();
  HeadlessFeed& feed = Feed();
  const double now = Time::unscaledTimeAsDouble();
  if (device != feed.device) {
    feed.device = device;
    feed.fedUntil = now - Time::unscaledDeltaTime();  // a device new in this frame hears this frame
  }
  device->Advance(now - feed.fedUntil);
  feed.fedUntil = now;
}

}  // namespace

void AudioSystem::InstallFrameSystem() { Engine::AddSystem(FramePhase::Input, [] { FeedHeadlessAudio(); }); }

void AudioSystem::ResetClassState() {
  CloseDevice();
  mixer().StopAll();
  Feed() = {};
}

AudioMixer& AudioSystem::mixer() {
  static auto* mixer = new AudioMixer();
  return *mixer;
}

bool AudioSystem::OpenSdlDevice(int bufferFrames) {
  CloseDevice();
  auto device = std::make_unique<SdlAudioDevice>(mixer());
  // Without a sound card the game still needs a clock that runs in real time: SDL's silent driver.
  if (!device->Open(bufferFrames, true)) return false;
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
