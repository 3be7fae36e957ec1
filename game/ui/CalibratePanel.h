#pragma once
// The latency calibration: a beat loops while a line falls down a lane, and the player sets the
// audio offset caliBrateValue (ms, −200..200) with − and +, held for a fast count, or taps the pad
// on each beat heard: the tap leaves a marker where the line was, and after enough taps the panel
// proposes the offset they show (TapCalibration), taken with "Accept".
#include <cstdint>

#include "engine/core/Weak.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/TapCalibration.h"
#include "game/ui/UIBase.h"

namespace game {

class CalibratePanel : public UIBase {
 public:
  static constexpr const char* kValuePath = "bg/valueTxt";
  static constexpr const char* kBarPath = "bg/meter/bar";
  static constexpr const char* kLinePath = "bg/track/line";
  static constexpr const char* kMarkerPath = "bg/track/marker";
  static constexpr const char* kMinusPath = "bg/minusBtn";
  static constexpr const char* kPlusPath = "bg/plusBtn";
  static constexpr const char* kResetPath = "bg/resetBtn";
  static constexpr const char* kTapAreaPath = "bg/tapArea";
  static constexpr const char* kProposalPath = "bg/proposalTxt";
  static constexpr const char* kAcceptPath = "bg/acceptBtn";

  /// The falling line's way down its lane, and how long one fall takes.
  static constexpr float kLineTop = 200, kLineBottom = -200, kFallSeconds = 2;
  /// How long + or − must be held before the value runs, two a frame.
  static constexpr float kLongPressSeconds = 0.5f;
  /// The colour of every fourth fall (the others are white).
  static constexpr engine::Color kBlue{0.25f, 0.6f, 1, 1};

  engine::Weak<engine::Text> valueTxt;               ///< the value
  engine::Weak<engine::RectTransform> bar;           ///< the value's marker, at y = −value / 2.5
  engine::Weak<engine::RectTransform> line1RcTrans;  ///< the falling line
  engine::Weak<engine::Image> lineImg;
  engine::Weak<engine::RectTransform> greenLineRcTrans;  ///< the tap marker
  engine::Weak<engine::CanvasGroup> greenLineGroup;
  engine::Weak<engine::Text> proposalTxt;      ///< the taps so far, then the offset they propose
  engine::Weak<engine::GameObject> acceptBtn;  ///< takes the proposal; shown once there is one

  bool isLongTouch = false;
  bool isTouchDown = false;
  bool isValueAdd = false;
  std::int32_t dropTimes = 0;  ///< falls since the test sound last restarted
  TapCalibration taps;

  /// + (`isAdd`) or − pressed: one step at once (text and bar count to it in 0.5 s), and the
  /// long-press timer starts.
  void onChangeDown(bool isAdd);
  /// One step, only the text counting to it.
  void onChangeLongTouch(bool isAdd);
  /// The button is released: the fast count and the long-press timer stop.
  void onChangeUp();
  /// A tap on the pad: the marker shows where the line is, and the tap counts for the proposal.
  void onTouchArea();
  void onResetBtn();
  /// Sets the value to the taps' proposal.
  void onAcceptBtn();
  /// Saves and hides the panel, animated.
  void onClose();
  void AndroidKeyBack() override;

  /// The marker's y for a value.
  static float BarY(int value) { return -static_cast<float>(value) / 2.5f; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  static std::int32_t& Value();
  void Step(bool isAdd);
  void StartFall();
  void OnFallEnd();
  void ShowValue();
  void CountText(int from, int to);
  void CountBar(int to);
  void KillCounts();
  void ShowTaps();
};

}  // namespace game
