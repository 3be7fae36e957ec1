#pragma once
// The settings: music and sound switches, the vibration strength and the touch sensitivity (the
// sights' drag gain), the latency calibration, the store's rating page, a replay of the tutorial,
// and the desktop's keys of a run (press a row, then the new key). Every switch and slider change is
// saved, and the panel saves again when it closes.
#include <array>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/SongData.h"
#include "game/flow/KeyBindings.h"
#include "game/ui/UIBase.h"

namespace game {

class SettingPanel : public UIBase {
 public:
  static constexpr const char* kScrollPath = "bg/scroll";
  static constexpr const char* kItemContentPath = "bg/scroll/Viewport/itemContent";
  /// Under itemContent.
  static constexpr const char* kSensitivityTextPath = "Sensitivity/value";
  /// The key rows under itemContent, in the order of KeyAction; each shows its key at "cap/txt".
  static constexpr std::array<const char*, kKeyActionCount> kKeyRows = {
      "key_LeftLane", "key_DownLane", "key_UpLane", "key_RightLane", "key_Pause", "key_PauseAlt"};

  engine::Weak<engine::GameObject> itemContent;  ///< parent of the rows
  engine::Weak<engine::ScrollRect> scrollRect;
  engine::Weak<engine::Text> sensitivityTxt;    ///< Sensitivity + 1, one decimal

  void onMusicBtn();
  void onSoundBtn();
  /// The vibration slider changed: its value × 100 is the strength; a sample vibrates when above 0.
  void onVibrateBtn();
  /// The sensitivity slider changed (saved when the panel closes).
  void onSensitivityBtn();
  /// Opens the latency calibration.
  void onCailBtn();
  /// Opens the game's page in the store.
  void onRateBtn();
  /// Hides the panel for the tutorial replay.
  void onTutorialBtn();
  /// Replays the tutorial: its song record becomes the current song and the game scene loads it.
  void OnPlaySong();
  /// Starts the run of `songData` once its scene is loaded.
  static void InitGame(const std::shared_ptr<SongData>& songData);
  /// Hides the panel, animated.
  void onClose();

  /// Waits for the next key to bind to `action`; a touch anywhere gives up waiting.
  void onKeyRow(KeyAction action);
  /// The action waiting for its key, if any.
  std::optional<KeyAction> waitingKey() const { return waiting_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Slider* SliderAt(const char* row) const;
  void ShowSwitch(const char* row, bool on);
  void ShowSensitivity();
  void ShowKeys();
  /// Binds the key that went down, or refuses it with a tip.
  void TakeKey(std::int32_t keycode);
  void StopWaiting();

  std::optional<KeyAction> waiting_;
  int waitFrom_ = 0;  // the frame the wait began: its own touch does not end it
};

}  // namespace game
