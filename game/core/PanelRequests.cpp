/*
 * Forwards panel and tip requests to the installed hooks, testing each hook on its own, so a
 * partly filled PanelHooks still serves the requests it has hooks for.
 */
#include "game/core/PanelRequests.h"

#include <string>

#include "engine/core/Log.h"

namespace game {
namespace {
void NoManager(std::string_view what) {
  engine::Log::Warning(std::string("No panel manager to ") + std::string(what));
}
}  // namespace

bool PanelRequests::ShowPanel(UIType type, bool animation) {
  if (!hooks_.ShowPanel) {
    NoManager(std::string("show ") + std::string(UITypeName(type)));
    return false;
  }
  return hooks_.ShowPanel(type, animation);
}

void PanelRequests::HidePanel(UIType type, bool animation) {
  if (!hooks_.HidePanel) return NoManager(std::string("hide ") + std::string(UITypeName(type)));
  hooks_.HidePanel(type, animation);
}

// A missing hook reads as not active, and unlike the other requests this one logs nothing.
bool PanelRequests::IsActive(UIType type) { return hooks_.IsActive && hooks_.IsActive(type); }

void PanelRequests::ShowTip(std::string_view text, float seconds, bool isWait) {
  if (!hooks_.ShowTip) return NoManager(std::string("show the tip \"") + std::string(text) + "\"");
  hooks_.ShowTip(text, seconds, isWait);
}

}  // namespace game
