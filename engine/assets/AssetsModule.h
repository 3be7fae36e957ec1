#pragma once
// The registrations of engine_assets: the resets of loaded prefabs and bundles.

namespace engine {

/// Makes the registrations of this module and, first, of the modules it uses; once per program
/// (later calls do nothing). A program calls the functions of its top modules before anything else.
void RegisterAssetsModule();

}  // namespace engine
