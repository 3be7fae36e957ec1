/*
 * Plays sounds through sources added to its own object, one per effect name and one for the music,
 * each made when first needed and then reused. Two gates stand before a start: the manager's own
 * flags, tested before a source is made, and the switches in SaveData, tested just before Play.
 */
#include "game/services/AudioManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/ResetRegistry.h"
#include "game/content/SaveData.h"
#include "game/core/MusicName.h"

namespace game {

namespace {
constexpr float kEffectVolume = 0.7f;
}  // namespace

void AudioManager::Awake() {
  // A later manager fails the claim and must not be kept across scene loads.
  if (!ClaimInstance()) return;
  DontDestroyOnLoad(gameObject());
}

void AudioManager::PlaySound(std::string_view name, bool isRePlay, bool isLoop) {
  if (!turnSound) return;
  auto found = audioDict.find(name);
  if (found == audioDict.end()) {
    engine::AudioSource* source = gameObject()->AddComponent<engine::AudioSource>();
    if (!source) return;
    source->SetClip(engine::LoadClip("Sounds/" + std::string(name)));
    source->SetVolume(kEffectVolume);
    found = audioDict.emplace(std::string(name), source).first;
  }
  engine::AudioSource* source = found->second;
  // Set on each call that gets this far, even if nothing is started below, so the last caller's
  // choice holds.
  source->SetLoop(isLoop);
  if (SaveData::Instance().soundSwitch && (!source->isPlaying() || isRePlay)) source->Play();
}

void AudioManager::StopSound(std::string_view name) {
  const auto found = audioDict.find(name);
  if (found != audioDict.end()) found->second->Stop();
}

void AudioManager::PlayBGM() {
  if (!turnBGM) return;
  if (!BGM) {
    BGM = gameObject()->AddComponent<engine::AudioSource>();
    if (!BGM) return;
    BGM->SetClip(engine::LoadClip("Sounds/" + std::string(MusicName::BGM)));
  }
  if (!BGM->isPlaying() && SaveData::Instance().musicSwitch) {
    BGM->SetLoop(true);
    BGM->Play();
  }
}

void AudioManager::StopBGM() {
  if (BGM) BGM->Stop();
}

}  // namespace game
