#pragma once
// A headless game scene with the run's persistent services: the sound manager (voices and
// instrumental on silent clips, so the song clock runs without content) and the effect player.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Time.h"
#include "game/services/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/flow/SoundManager.h"

namespace game::test {

inline std::shared_ptr<const engine::AudioClip> Silence(double seconds, const char* name = "silence") {
  return engine::AudioClip::FromSamples(std::vector<float>(static_cast<std::size_t>(seconds * 48000), 0.0f), 1,
                                        48000, name);
}

/// A component that only owns bus listeners and routines of a test.
class Probe : public engine::Component {
 public:
  using engine::Component::StartRoutine;
};

/// Records each post of the given events on the bus without a value, with the frame it came in.
struct EventLog {
  struct Entry {
    GameSceneEvent event;
    int frame;
    double time;
  };
  std::vector<Entry> entries;

  void Listen(Probe* owner, std::initializer_list<GameSceneEvent> events) {
    for (GameSceneEvent e : events)
      EventManager<GameSceneEvent>::AddListener(e, owner, [this, e](engine::Component*) {
        entries.push_back({e, engine::Time::frameCount(), engine::Time::timeAsDouble()});
      });
  }
  int Count(GameSceneEvent e) const {
    int n = 0;
    for (const Entry& entry : entries) n += entry.event == e ? 1 : 0;
    return n;
  }
  const Entry* First(GameSceneEvent e) const {
    for (const Entry& entry : entries)
      if (entry.event == e) return &entry;
    return nullptr;
  }
};

struct RunScene {
  engine::HeadlessDriver driver;
  SoundManager* sound = nullptr;
  AudioManager* audio = nullptr;
  Probe* probe = nullptr;

  explicit RunScene(double songSeconds = 30) {
    sound = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    sound->GameAudio->SetClip(Silence(songSeconds, "vocals"));
    sound->BgmAudio->SetClip(Silence(songSeconds, "instrumental"));
    audio = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    probe = engine::GameObject::Create("Probe")->AddComponent<Probe>();
  }
};

}  // namespace game::test
