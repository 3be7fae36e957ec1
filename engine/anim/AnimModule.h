#pragma once
// The registrations of engine_anim: its resets and the animators' frame step.

namespace engine {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterAnimModule();

}  // namespace engine
