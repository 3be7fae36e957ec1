#pragma once
// The registrations of engine_video: the modules it stands on (it has no class-wide state to reset:
// each player's frame reaches the quads linked to it, nothing else).

namespace engine {

/// Makes the registrations of this module and, first, of the modules it uses; once per program.
void RegisterVideoModule();

}  // namespace engine
