/*
 * Implements the song clock, the bar arithmetic and the reset of the shared run state; the clock
 * is read from the instrumental track on each call and not stored.
 */
#include "game/core/RunState.h"

#include <cmath>

#include "engine/audio/AudioSource.h"

namespace game {

std::shared_ptr<SongData> RunState::curSong = std::make_shared<SongData>();

double RunState::SongTime() {
  const engine::AudioSource* track = music_ ? music_->InstrumentalTrack() : nullptr;
  return track ? track->time() : 0.0;
}

bool RunState::IsOnBar(double seconds, double barSeconds) {
  if (!(barSeconds > 0)) return false;
  const double a = seconds / barSeconds;
  return std::fabs(a - std::floor(a)) <= 0.005 || std::fabs(a - std::ceil(a)) <= 0.005;
}

double RunState::BarIndex(double seconds, double songBpm, int beatsPerBar) {
  if (!(songBpm > 0)) return 0;
  // At 150 beats per minute and 4 beats a bar is 1.6 s, so 5 s gives 3.125 and index 3.
  return std::floor(seconds / (60.0 / songBpm * beatsPerBar));
}

void RunState::Reset() {
  IsPlay = IsPlaying = isbgmask = false;
  BarSeconds = 0;
  bgaskObj = {};
  CurModeScene = {};
  StageDirector = {};
  // A new record replaces the old one, so holders of the earlier pointer keep their data and
  // curSong is not left null.
  curSong = std::make_shared<SongData>();
  music_ = nullptr;
}

}  // namespace game
