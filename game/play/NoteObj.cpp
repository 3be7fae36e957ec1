#include "game/play/NoteObj.h"

#include "engine/core/ResetRegistry.h"

namespace game {
namespace {
void ResetNoteObj() { NoteObj::MoveSpeed = 13; }
}  // namespace
VANTU_REGISTER_RESET(ResetNoteObj);
}  // namespace game
