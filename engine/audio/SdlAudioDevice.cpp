/*
 * Connects the mixer to SDL's callback audio output and acts as the mixer's clock while open. Open
 * starts the audio subsystem, opens a device, installs the clock and only then unpauses; Close
 * undoes this in reverse. SDL's audio thread then enters Callback, which passes the buffer and a
 * time stamp to the mixer. A nonzero device_ marks the open state, so repeated Open or Close calls
 * do nothing.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <string>
#include <string_view>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/FrameTrace.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Sends this process's later audio starts to SDL's silent driver, without trying the others again
// (a hint: programs the game starts keep their own environment).
void PreferSilentDriver() { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE); }

}  // namespace

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer) : mixer_(mixer) {}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(int bufferFrames, bool silentFallback) {
  if (isOpen()) return true;
  const TraceSpan span("audio-open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // Copied now because a second start attempt can overwrite SDL's error text.
    const std::string error = SDL_GetError();
    bool started = false;
    if (silentFallback) {
      PreferSilentDriver();
      started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!started) {
      Log::Error("Audio device cannot start: " + error);
      return false;
    }
    Log::Warning("No audio driver starts (" + error + "); playing on a silent device");
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kMixRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kMixChannels;
  wanted.samples = static_cast<Uint16>(bufferFrames);
  wanted.callback = &SdlAudioDevice::Callback;
  wanted.userdata = this;
  SDL_AudioSpec granted{};
  // No format changes allowed: SDL converts to the device behind the callback if it must.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  // If the silent driver is already the one that failed, trying it again would gain nothing.
  if (device_ == 0 && silentFallback && (driver == nullptr || std::string_view(driver) != "dummy")) {
    Log::Warning(std::string("No audio output (") + SDL_GetError() + "); playing on a silent device");
    PreferSilentDriver();
    // SDL_AudioInit swaps the driver without adding a subsystem reference, so one
    // SDL_QuitSubSystem still balances the start above.
    if (SDL_AudioInit("dummy") == 0) device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
  }
  if (device_ == 0) {
    Log::Error(std::string("Audio device cannot open: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  bufferFrames_ = granted.samples;
  // SDL opens devices paused, so the clock is in place before the first callback stamps a mix.
  mixer_.SetClock(this);
  SDL_PauseAudioDevice(device_, 0);
  Log::Info(std::string("Audio device open: ") + SDL_GetCurrentAudioDriver() + ", " +
            std::to_string(bufferFrames_) + " frames per buffer");
  return true;
}

void SdlAudioDevice::Close() {
  if (!isOpen()) return;
  SDL_CloseAudioDevice(device_);  // returns once the callback has finished
  device_ = 0;
  bufferFrames_ = 0;
  mixer_.SetClock(nullptr);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  // Read before mixing, so the time the mix takes does not shift the stamp.
  const uint64_t stamp = SDL_GetPerformanceCounter();
  auto* device = static_cast<SdlAudioDevice*>(self);
  // With two float channels a frame is 8 bytes, so 3840 bytes make 480 frames.
  const int frames = bytes / static_cast<int>(sizeof(float) * kMixChannels);
  device->mixer_.Mix(reinterpret_cast<float*>(stream), frames, stamp);
}

}  // namespace engine
