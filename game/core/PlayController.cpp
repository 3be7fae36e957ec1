/*
 * Starts a run and answers bar questions from the song clock. InitGame makes sure the chart has
 * been read, applies the difficulty, sets the run flags around two posts and stores the bar
 * length. JungeBpm later compares the clock with that stored length, while JungeBpmCamera works
 * from the chart's tempo on each call.
 */
#include "game/core/PlayController.h"

#include "engine/assets/ComponentRegistry.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/Settings.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/SoundManager.h"
#include "game/play/GameDataUI.h"
#include "game/play/JsonSong.h"
#include "game/play/NoteEntrance.h"

namespace game {

namespace {
void ResetPlayController() { PlayController::instance = nullptr; }
VANTU_REGISTER_RESET(ResetPlayController);

// The parsed chart of a song, or null when it has not been read.
const SongData* ChartOf(const SongData& song) {
  const auto found = DataManager::SongMainDic.find(song.SongJsonName);
  return found == DataManager::SongMainDic.end() ? nullptr : found->second.get();
}
}  // namespace

void PlayController::Awake() { instance = this; }

void PlayController::OnDestroy() {
  // Only the current holder clears the pointer, so a controller that was replaced does not wipe
  // out its successor.
  if (instance == this) instance = nullptr;
}

bool PlayController::InitGame(const std::shared_ptr<SongData>& songData) {
  if (!songData) return false;
  if (!ChartOf(*songData)) {
    if (const std::optional<ChartError> error = JsonSong::Jsonsong(*songData)) {
      engine::Log::Error(error->Message());
      return false;
    }
  }
  // A chart read earlier at another difficulty keeps that speed: this run's difficulty decides.
  JsonSong::SongDiff(*songData);

  // GameStart is posted before the spawner's index and note list are cleared and ToGame after, so
  // moving either post changes what its listeners see.
  GameManager::IsPlay = true;
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GameStart, this);
  NoteEntrance::index = 0;
  NoteEntrance::NoteList.clear();
  GameConfig::LoginNote = false;
  SoundManager::IsPlaying = false;
  GameDataUI::GameEnd = false;
  EventManager<MainSceneEvent, std::shared_ptr<SongData>>::PostNotification(MainSceneEvent::ToGame, this, songData);
  if (songData->SongID != "1001") SaveData::Instance().songInfo[songData->SongID].isPlay = true;
  // At 120 beats per minute a bar lasts 60 / 120 * 4 = 2 s; without a positive tempo the earlier
  // length stays.
  if (const SongData* chart = ChartOf(*songData); chart && chart->SongBPM > 0)
    FSMAnimBPM = 60.0f / chart->SongBPM * 4;
  return true;
}

bool PlayController::IsOnBar(double seconds, double barSeconds) {
  // The negated test also turns away NaN, and an FSMAnimBPM still at its initial 0 ends here.
  if (!(barSeconds > 0)) return false;
  const double a = seconds / barSeconds;
  // Floor catches a time just after a boundary, ceil one just before: with 2 s bars, 3.992 s gives
  // a = 1.996, 0.004 short of 2, so true; 3.98 s gives 1.99 and false.
  return std::fabs(a - std::floor(a)) <= 0.005 || std::fabs(a - std::ceil(a)) <= 0.005;
}

bool PlayController::JungeBpm() const { return IsOnBar(SoundManager::SongTime(), FSMAnimBPM); }

double PlayController::JungeBpmCamera() {
  bpmnum = 4;
  const SongData* chart = ChartOf(*GameManager::Instance().curSong);
  if (!chart || !(chart->SongBPM > 0)) return 0;
  return std::floor(SoundManager::SongTime() / (60.0 / chart->SongBPM * bpmnum));
}

bool PlayController::checkNet() const { return engine::Settings::GetBool("offline"); }

bool PlayController::CheckEvent() const { return JsonSong::CheckEvent(*GameManager::Instance().curSong); }

VANTU_COMPONENT(PlayController, "PlayController", &engine::PlainFactory<PlayController>);

}  // namespace game
