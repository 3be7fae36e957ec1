/*
 * Starts a run and answers timing questions about it. InitGame makes sure the chart is read, sets
 * the note speed, clears what the last run left and posts GameStart, then ToGame with the song.
 * The bar methods compare the song clock with the bar length or the chart's BPM, and the remaining
 * methods forward to the settings, the skins and the chart reader.
 */
#include "game/content/SongRules.h"
#include "game/flow/PlayController.h"

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/SkinControllers.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/SoundManager.h"
#include "game/play/GameDataUI.h"
#include "game/content/JsonSong.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"

namespace game {

void PlayController::Awake() { ClaimInstance(); }

bool PlayController::InitGame(const std::shared_ptr<SongData>& songData) {
  if (!songData) return false;
  // A chart already on record under this name is not read again. A failed read returns here,
  // before a flag is changed or an event posted.
  if (!DataManager::ChartOf(songData->SongJsonName)) {
    if (const std::optional<ChartError> error = JsonSong::Jsonsong(*songData)) {
      engine::Log::Error(error->Message());
      return false;
    }
  }
  // The reader leaves the note speed alone: this run's difficulty decides it.
  NoteObj::MoveSpeed = JsonSong::TuningOf(songData->Difficulty).moveSpeed;

  // Has to be set before ToGame is posted: SoundManager::ReplaceSong takes no clips while IsPlay
  // is false.
  GameManager::IsPlay = true;
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameStart, this);
  NoteEntrance::index = 0;
  NoteEntrance::NoteList.clear();
  GameConfig::LoginNote = false;
  SoundManager::IsPlaying = false;
  GameDataUI::GameEnd = false;
  EventManager<MainSceneEvent, std::shared_ptr<SongData>>::PostNotification(MainSceneEvent::ToGame, this, songData);
  if (!IsTutorial(songData->SongID)) SaveData::Instance().songInfo[songData->SongID].isPlay = true;
  // At 120 BPM a beat lasts 0.5 s, so the bar becomes 2 s. Without a chart, or with a BPM of 0,
  // the previous bar length stays.
  if (const SongData* chart = DataManager::ChartOf(songData->SongJsonName); chart && chart->SongBPM > 0)
    FSMAnimBPM = 60.0f / chart->SongBPM * 4;
  return true;
}

bool PlayController::JungeBpm() const { return RunState::IsOnBar(RunState::SongTime(), FSMAnimBPM); }

double PlayController::JungeBpmCamera() {
  bpmnum = 4;
  const SongData* chart = DataManager::ChartOf(GameManager::Instance().curSong->SongJsonName);
  return chart ? RunState::BarIndex(RunState::SongTime(), chart->SongBPM, bpmnum) : 0;
}

bool PlayController::checkNet() const { return engine::Settings::GetBool("offline"); }

std::shared_ptr<const engine::AnimatorController> PlayController::ChangeSkin(int type, int id, bool IsSprite) {
  return SkinControllers::ChangeSkin(type, id, IsSprite);
}

bool PlayController::CheckEvent() const { return JsonSong::CheckEvent(*GameManager::Instance().curSong); }

}  // namespace game
