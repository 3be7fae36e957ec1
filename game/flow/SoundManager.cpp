#include "game/content/SongRules.h"
#include "game/flow/SoundManager.h"

#include <algorithm>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "game/content/DataManager.h"
#include "game/core/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/play/BigBox.h"
#include "game/play/NoteObj.h"

namespace game {

namespace {
// A clip of the song's registered music bundle; null (and a warning) when it is not registered.
std::shared_ptr<const engine::AudioClip> BundleClip(const SongData& song, std::string_view asset) {
  if (const std::shared_ptr<engine::AssetBundle> bundle = DataManager::MusicBundleOf(song))
    return bundle->LoadAsset<const engine::AudioClip>(asset);
  engine::Log::Warning("Failed to load AssetBundle: " + DataManager::MusicBundleName(song));
  return nullptr;
}
}  // namespace

void SoundManager::Awake() {
  if (!ClaimInstance()) return;
  RunState::SetMusic(this);
  DontDestroyOnLoad(gameObject());

  std::vector<engine::AudioSource*> sources;
  gameObject()->GetComponents(sources);
  while (sources.size() < 2) sources.push_back(gameObject()->AddComponent<engine::AudioSource>());
  GameAudio = sources[0];
  BgmAudio = sources[1];

  using SongBus = EventManager<MainSceneEvent, std::shared_ptr<SongData>>;
  SongBus::AddListener(MainSceneEvent::ToGame, this,
                       [this](engine::Component*, const std::shared_ptr<SongData>& song) { ReplaceSong(song); });
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::SoundStart, this, [this](engine::Component*) {
    StartBgSound();
    IsPlaying = true;
    BigBox::ISMOVE = true;
  });
  EventManager<GameSceneEvent, NoteObj*>::AddListener(
      GameSceneEvent::MissBack, this, [this](engine::Component*, NoteObj* const& note) {
        // Back to the moment the note was due for this calibration, the moment the note field
        // returns to, so the note is on the line inside its hit window when play resumes.
        if (note) SetSongTime(std::max(0.0, (note->Note_Reach + BigBox::CaliBrateValue) / 1000.0));
      });
}

void SoundManager::OnDestroy() {
  if (IsInstance()) RunState::SetMusic(nullptr);
  Singleton::OnDestroy();
}

void SoundManager::StartBgSound() {
  // A paused track resumes; a stopped one plays from the position set on it (0 when none was).
  for (engine::AudioSource* source : {GameAudio, BgmAudio}) {
    if (!source || source->isPlaying()) continue;
    source->UnPause();
    if (!source->isPlaying()) source->Play();
  }
}

void SoundManager::StopBgSound() {
  if (GameAudio) GameAudio->Pause();
  if (BgmAudio) BgmAudio->Pause();
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GamePause, this);
}

void SoundManager::ResumeBgSound() {
  if (GameAudio) GameAudio->UnPause();
  if (BgmAudio) BgmAudio->UnPause();
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameResume, this);
}

void SoundManager::ReplaceSong(const std::shared_ptr<SongData>& song) {
  data = song;
  songname = song ? song->SongJsonName : std::string();
  if (songname.empty() || !GameManager::IsPlay || !GameAudio || !BgmAudio) return;
  std::shared_ptr<const engine::AudioClip> vocals, instrumental;
  if (SongRules::Of(*song).Has(SongTrait::BuiltInMusic)) {
    vocals = engine::LoadClip("Songs/" + song->SongName + "/Vocals");
    instrumental = engine::LoadClip("Songs/" + song->SongName + "/Instrumental");
  } else {
    vocals = BundleClip(*song, "Vocals.ogg");
    instrumental = BundleClip(*song, "Instrumental.ogg");
  }
  GameAudio->Stop();
  BgmAudio->Stop();
  GameAudio->SetClip(std::move(vocals));
  BgmAudio->SetClip(std::move(instrumental));
}

void SoundManager::SetSongTime(double seconds) {
  if (GameAudio) GameAudio->SetTime(seconds);
  if (BgmAudio) BgmAudio->SetTime(seconds);
}

}  // namespace game
