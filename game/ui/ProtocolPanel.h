#pragma once
// The terms shown at the first start: accepting them starts the tutorial song, declining quits the
// game, and the privacy page opens in the browser. The decline button appears after three seconds.
#include <memory>

#include "engine/core/Weak.h"
#include "game/core/SongData.h"
#include "game/ui/UIBase.h"

namespace game {

class ProtocolPanel : public UIBase {
 public:
  /// The decline button.
  engine::Weak<engine::GameObject> Closs;

  void AcceptTouch();
  /// Quits the game.
  void onClose();
  /// Opens the page of the setting "privacy_url".
  void PolicyTouch();
  /// The terms are on the panel itself: nothing to open.
  void TermsTouch() {}
  /// Starts the tutorial song through the loading panel.
  void xinshoujiaocheng();
  /// Starts the run of `songData` once its scene is loaded.
  static void InitGame(const std::shared_ptr<SongData>& songData);

  /// The tutorial song's record.
  static std::shared_ptr<SongData> TutorialSong();

  static constexpr float kDeclineDelaySeconds = 3;

 protected:
  void Awake() override;
  void OnEnable() override;
};

}  // namespace game
