/*
 * Runs the latency calibration on one number, SaveData's caliBrateValue, which the buttons, the
 * fast count and the taps' proposal all change directly. The number changes at once, while the
 * text and the bar only count towards it, so code that sets them directly first stops those counts
 * with KillCounts. Opening the panel swaps the music for the test sound and starts the falling
 * line; closing it undoes both. The changes stay in memory until onClose or AndroidKeyBack saves
 * them.
 */
#include "game/ui/CalibratePanel.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/MusicName.h"
#include "game/services/AudioManager.h"
#include "game/ui/HoldButton.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

constexpr float kCountSeconds = 0.5f;
constexpr float kMarkerHoldSeconds = 1, kMarkerFadeSeconds = 0.5f;

void Sound(const char* name) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name);
}

// Accepts null, so callers can pass a weak pointer's Get() straight in.
void SetY(engine::RectTransform* rect, float y) {
  if (!rect) return;
  engine::Vec2 at = rect->anchoredPosition();
  at.y = y;
  rect->SetAnchoredPosition(at);
}

/// The source playing "soundTest", once the panel has played it.
const engine::AudioSource* TestSound() {
  AudioManager* audio = AudioManager::Instance;
  if (!audio) return nullptr;
  const auto found = audio->audioDict.find(MusicName::soundTest);
  return found == audio->audioDict.end() ? nullptr : found->second;
}

}  // namespace

// A reference into the save data and not a copy: writing through it is what sets the offset.
std::int32_t& CalibratePanel::Value() { return SaveData::Instance().caliBrateValue; }

void CalibratePanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  valueTxt = FindPart<engine::Text>(root, kValuePath);
  bar = FindPart<engine::RectTransform>(root, kBarPath);
  line1RcTrans = FindPart<engine::RectTransform>(root, kLinePath);
  lineImg = FindPart<engine::Image>(root, kLinePath);
  greenLineRcTrans = FindPart<engine::RectTransform>(root, kMarkerPath);
  greenLineGroup = FindPart<engine::CanvasGroup>(root, kMarkerPath);
  proposalTxt = FindPart<engine::Text>(root, kProposalPath);
  acceptBtn = FindPart(root, kAcceptPath);
  HoldButton::On(root, kMinusPath, [this] { onChangeDown(false); }, [this] { onChangeUp(); });
  HoldButton::On(root, kPlusPath, [this] { onChangeDown(true); }, [this] { onChangeUp(); });
  // The pad acts on the press and not on a finished click, since the moment the finger goes down
  // is what is measured.
  HoldButton::On(root, kTapAreaPath, [this] { onTouchArea(); });
  OnClick(root, kResetPath, [this] { onResetBtn(); });
  OnClick(root, kAcceptPath, [this] { onAcceptBtn(); });
  OnClick(root, kCloseButtonPath, [this] { onClose(); });
}

// Every visit starts afresh: counts left from the last one are killed before the value is written,
// and old taps are dropped.
void CalibratePanel::OnEnable() {
  if (AudioManager* audio = AudioManager::Instance) {
    audio->StopBGM();
    audio->PlaySound(MusicName::soundTest, true, true);
  }
  KillCounts();
  ShowValue();
  if (engine::CanvasGroup* marker = greenLineGroup.Get()) {
    engine::Tween::KillTweensOf(marker);
    marker->alpha = 0;
  }
  taps.Clear();
  ShowTaps();
  dropTimes = 0;
  StartFall();
}

// The line's fall loops for ever and must be killed. The flags are cleared because a button held
// while the panel closes may never report its release, and Update would go on counting at the next
// opening.
void CalibratePanel::OnDisable() {
  if (engine::RectTransform* line = line1RcTrans.Get()) engine::Tween::KillTweensOf(line);
  StopAllRoutines();
  isLongTouch = isTouchDown = false;
  if (AudioManager* audio = AudioManager::Instance) {
    audio->StopSound(MusicName::soundTest);
    audio->PlayBGM();
  }
}

void CalibratePanel::StartFall() {
  engine::RectTransform* line = line1RcTrans.Get();
  if (!line) return;
  engine::Tween::KillTweensOf(line);
  if (engine::Image* image = lineImg.Get()) image->color = engine::Color::White();
  // The tween starts from where the line stands, so the line goes to the top first. It then falls
  // 400 units in 2 s.
  SetY(line, kLineTop);
  engine::Weak<CalibratePanel> self(this);
  engine::TweenAnchoredPositionY(line, kLineBottom, kFallSeconds)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart)
      .OnStepComplete([self] {
        if (CalibratePanel* panel = self.Get()) panel->OnFallEnd();
      });
}

void CalibratePanel::OnFallEnd() {
  engine::Image* image = lineImg.Get();
  // The colour set here is for the fall about to start. Falls 1 to 4 are white; the end of the
  // fourth finds dropTimes at 3, turns the fifth blue and plays the sound again, so line and sound
  // meet anew every 8 s.
  if (dropTimes == 3) {
    if (image) image->color = kBlue;
    dropTimes = 0;
    if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(MusicName::soundTest, true, true);
  } else {
    if (image) image->color = engine::Color::White();
    ++dropTimes;
  }
}

void CalibratePanel::onTouchArea() {
  engine::CanvasGroup* group = greenLineGroup.Get();
  if (group) {
    // A quick second tap ends the first one's fade, which would otherwise dim the new marker
    // early.
    engine::Tween::KillTweensOf(group);
    group->alpha = 1;
    engine::TweenAlpha(group, 0, kMarkerFadeSeconds).SetDelay(kMarkerHoldSeconds).SetEase(engine::Ease::Linear);
  }
  if (engine::RectTransform* marker = greenLineRcTrans.Get())
    if (const engine::RectTransform* line = line1RcTrans.Get()) SetY(marker, line->anchoredPosition().y);

  // The tap is read against where the test sound is, not against the line: the line only shows it.
  if (const engine::AudioSource* sound = TestSound(); sound && sound->isPlaying()) {
    taps.Tap(sound->time());
    ShowTaps();
  }
}

// The old value is read before Step so that the text has a start to count from. From 10, a press
// on + stores 11 at once, while the text counts from 10 to 11 and the bar moves to y = -4.4.
void CalibratePanel::onChangeDown(bool isAdd) {
  const int old = Value();
  isTouchDown = true;
  isValueAdd = isAdd;
  // Drops the timer of an earlier press, so that each press needs its own full 0.5 s before the
  // fast count.
  StopAllRoutines();
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] {
        if (isTouchDown) isLongTouch = true;
      },
      kLongPressSeconds));
  Step(isAdd);
  KillCounts();
  CountText(old, Value());
  CountBar(Value());
}

void CalibratePanel::onChangeLongTouch(bool isAdd) {
  const int old = Value();
  Step(isAdd);
  if (engine::Text* text = valueTxt.Get()) engine::Tween::KillTweensOf(text);
  CountText(old, Value());
}

void CalibratePanel::onChangeUp() {
  isLongTouch = false;
  isTouchDown = false;
  StopAllRoutines();
}

void CalibratePanel::Update() {
  if (!isLongTouch) return;
  int& value = Value();
  // Steps of two can pass the limit, so the result is clamped: with a limit of 200, 199 becomes
  // 200 and not 201.
  value = isValueAdd ? std::min(value + 2, TapCalibration::kLimit) : std::max(value - 2, -TapCalibration::kLimit);
  // The press's own count may still be running and would write older numbers over this one.
  KillCounts();
  ShowValue();
}

void CalibratePanel::onResetBtn() {
  Sound("menuClick");
  Value() = 0;
  KillCounts();
  ShowValue();
}

void CalibratePanel::onAcceptBtn() {
  // Checked here as well as by hiding the button, since the proposal is read just below.
  if (!taps.HasProposal()) return;
  Sound("menuClick");
  const int old = Value();
  Value() = taps.Proposal();
  KillCounts();
  CountText(old, Value());
  CountBar(Value());
}

void CalibratePanel::onClose() {
  Sound("menuClick");
  DataManager::SaveGameDataToJson();
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::CALIBRATE, true);
}

// Only saves; the panel is not hidden from here.
void CalibratePanel::AndroidKeyBack() { DataManager::SaveGameDataToJson(); }

// At either limit the value stays as it is: -199 still goes down to -200, and -200 goes no
// further.
void CalibratePanel::Step(bool isAdd) {
  int& value = Value();
  if (isAdd && value < TapCalibration::kLimit) ++value;
  else if (!isAdd && value >= -TapCalibration::kLimit + 1) --value;
}

void CalibratePanel::ShowValue() {
  if (engine::Text* text = valueTxt.Get()) text->SetText(std::to_string(Value()));
  SetY(bar.Get(), BarY(Value()));
}

void CalibratePanel::CountText(int from, int to) {
  engine::Text* text = valueTxt.Get();
  if (!text) return;
  text->SetText(std::to_string(from));
  // The count is tied to the text object, which is how KillCounts finds and stops it.
  engine::Tween::Count(text, from, to, kCountSeconds, [text](int n) { text->SetText(std::to_string(n)); })
      .SetEase(engine::Ease::Linear);
}

// Starts from wherever the bar is, so no old value is needed. Higher values lie lower: 100 is at y
// = -40.
void CalibratePanel::CountBar(int to) {
  if (engine::RectTransform* rect = bar.Get())
    engine::TweenAnchoredPositionY(rect, BarY(to), kCountSeconds).SetEase(engine::Ease::Linear);
}

void CalibratePanel::KillCounts() {
  if (engine::Text* text = valueTxt.Get()) engine::Tween::KillTweensOf(text);
  if (engine::RectTransform* rect = bar.Get()) engine::Tween::KillTweensOf(rect);
}

// Call it after every change to taps: the button and the text both follow HasProposal, so they
// cannot disagree.
void CalibratePanel::ShowTaps() {
  SetShown(acceptBtn.Get(), taps.HasProposal());
  engine::Text* text = proposalTxt.Get();
  if (!text) return;
  if (taps.HasProposal())
    text->SetText("Your taps say " + std::to_string(taps.Proposal()) + " ms");
  else
    text->SetText("Tap on the beat: " + std::to_string(taps.Count()) + " of " + std::to_string(TapCalibration::kNeeded));
}

}  // namespace game
