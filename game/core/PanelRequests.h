#pragma once
// How the layers below the menus ask for a panel or a tip: the panel manager sits above them, so
// its module installs these hooks; while one is not installed, a request is a warning line and
// does nothing.
#include <string_view>

#include "game/core/UIType.h"

namespace game {

/// The hooks the panel manager installs.
struct PanelHooks {
  bool (*ShowPanel)(UIType type, bool animation) = nullptr;
  void (*HidePanel)(UIType type, bool animation) = nullptr;
  bool (*IsActive)(UIType type) = nullptr;
  void (*ShowTip)(std::string_view text, float seconds, bool isWait) = nullptr;
};

class PanelRequests {
 public:
  static void Install(const PanelHooks& hooks) { hooks_ = hooks; }

  /// Shows the panel on top of the others; false when it could not be shown.
  static bool ShowPanel(UIType type, bool animation);
  /// Hides the panel when it is shown.
  static void HidePanel(UIType type, bool animation);
  /// The panel is loaded and shown.
  static bool IsActive(UIType type);
  /// Shows the short message `text` for `seconds`; `isWait` also blocks touches behind it.
  static void ShowTip(std::string_view text, float seconds = 1.5f, bool isWait = false);

 private:
  static inline PanelHooks hooks_;
};

}  // namespace game
