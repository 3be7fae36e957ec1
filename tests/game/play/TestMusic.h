#pragma once
// The run's music for play tests, in place of the run's music tracks: two sources on one object,
// the second the song clock, installed as the run's music while the component lives.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/EventManager.h"
#include "game/core/RunMusic.h"
#include "game/core/RunState.h"

namespace game::testing {

class TestMusic : public engine::Component, public RunMusic {
 public:
  engine::AudioSource* GameAudio = nullptr;
  engine::AudioSource* BgmAudio = nullptr;

  /// A music object with both tracks on `seconds` of silence.
  static TestMusic* Create(double seconds = 40) {
    auto* music = engine::GameObject::Create("Music")->AddComponent<TestMusic>();
    const auto silence =
        engine::AudioClip::FromSamples(std::vector<float>(static_cast<std::size_t>(48000 * seconds), 0.0f), 1, 48000,
                                       "silence");
    music->GameAudio->SetClip(silence);
    music->BgmAudio->SetClip(silence);
    return music;
  }

  /// As the run's music starts: a paused track resumes, a stopped one plays from its position.
  void StartBgSound() {
    for (engine::AudioSource* source : {GameAudio, BgmAudio}) {
      if (source->isPlaying()) continue;
      source->UnPause();
      if (!source->isPlaying()) source->Play();
    }
  }
  void StopBgSound() override {
    for (engine::AudioSource* source : {GameAudio, BgmAudio}) source->Pause();
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GamePause, this);
  }
  void ResumeBgSound() override {
    for (engine::AudioSource* source : {GameAudio, BgmAudio}) source->UnPause();
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameResume, this);
  }
  void SetSongTime(double seconds) override {
    for (engine::AudioSource* source : {GameAudio, BgmAudio}) source->SetTime(seconds);
  }
  engine::AudioSource* InstrumentalTrack() const override { return BgmAudio; }

 protected:
  void Awake() override {
    GameAudio = gameObject()->AddComponent<engine::AudioSource>();
    BgmAudio = gameObject()->AddComponent<engine::AudioSource>();
    RunState::SetMusic(this);
  }
  void OnDestroy() override {
    if (RunState::Music() == this) RunState::SetMusic(nullptr);
  }
};

}  // namespace game::testing
