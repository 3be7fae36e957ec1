#pragma once
// A tap on a UI object by path, as a finger makes it: press and release at its centre in one frame.
#include <string>

namespace game {

/// Presses and releases the UI object at `path` under the play screen's "Canvas", under the panels'
/// "UICanvas" (panels stand there by asset name) or from the scene root, the first found; false
/// when there is none, or it has no rect.
bool TapUiObject(const std::string& path);

}  // namespace game
