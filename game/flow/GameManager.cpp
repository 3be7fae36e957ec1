/*
 * Makes the one GameManager on demand and drops it, together with the run-wide RunState, on Reset.
 */
#include "game/flow/GameManager.h"

namespace game {

namespace {
std::unique_ptr<GameManager>& Slot() {
  static std::unique_ptr<GameManager> instance;
  return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
  std::unique_ptr<GameManager>& slot = Slot();
  if (!slot) {
    slot = std::make_unique<GameManager>();
    // curSong refers to RunState's record, so this replaces the song every layer reads.
    slot->curSong = std::make_shared<SongData>();
    slot->isbgmask = false;
  }
  return *slot;
}

void GameManager::GameStop() { IsPlay = false; }
void GameManager::GameResume() { IsPlay = true; }

void GameManager::Reset() {
  Slot().reset();
  RunState::Reset();
}

}  // namespace game
