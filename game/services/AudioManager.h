#pragma once
// Sound effects and the menu music. A persistent singleton: the first instance survives scene loads.
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "game/core/Singleton.h"

namespace game {

class AudioManager : public Singleton<AudioManager> {
 public:
  /// The first instance made; a later one destroys its own object.
  static inline AudioManager*& Instance = _instance;

  bool turnSound = true;  ///< sound effects allowed
  bool turnBGM = true;    ///< menu music allowed
  std::map<std::string, engine::AudioSource*, std::less<>> audioDict;  ///< one source per effect, made on first use
  engine::AudioSource* BGM = nullptr;  ///< the menu music source, made on first use

  /// Plays the effect "Sounds/<name>" when the sound switch is on and it is not playing already
  /// (or `isRePlay`); playing restarts it.
  void PlaySound(std::string_view name, bool isRePlay = false, bool isLoop = false);
  /// Stops the effect if it has a source.
  void StopSound(std::string_view name);
  /// Plays the menu music, looping, when the music switch is on and it is not playing.
  void PlayBGM();
  /// Stops the menu music if it has a source.
  void StopBGM();

 protected:
  void Awake() override;
};

}  // namespace game
