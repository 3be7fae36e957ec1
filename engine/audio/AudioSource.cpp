/*
 * Ties a component to its own voice on the shared mixer; copying builds a fresh voice and carries
 * over settings only, and Play returns before reaching the voice while the component is inactive.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

AudioSource::AudioSource() : voice_(AudioSystem::mixer()) {}

AudioSource::AudioSource(const AudioSource& other) : Component(other), voice_(AudioSystem::mixer()) {
  voice_.SetClip(other.clip());
  voice_.SetLoop(other.loop());
  voice_.SetVolume(other.volume());
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Cannot play a disabled audio source: " + (gameObject() ? gameObject()->name() : name()));
    return;
  }
  voice_.Play();
}

}  // namespace engine
