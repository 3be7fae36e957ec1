#pragma once
// The registrations of engine_video: the modules it stands on (it has no resets of its own; the
// material bindings its players make are reset with the render module).

namespace engine {

/// Makes the registrations of this module and, first, of the modules it uses; once per program.
void RegisterVideoModule();

}  // namespace engine
