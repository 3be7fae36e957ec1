/*
 * Wires the rows of a settings list to the save record and keeps their display in step with it.
 * Awake finds the parts and adds the listeners, OnEnable copies the saved values into the widgets,
 * and the handlers write a change back to SaveData and redraw the row it belongs to. Key rebinding
 * runs over several frames: onKeyRow starts a wait, Update ends it with a key or a touch, TakeKey
 * hands the key to KeyBindings, and LateUpdate releases isBusy. Parts are looked up by path and
 * may be missing, so their results are tested before use.
 */
#include "game/ui/SettingPanel.h"

#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/Utility.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/services/AudioManager.h"
#include "game/services/PlatformTool.h"
#include "game/ui/PanelParts.h"
#include "game/ui/ProtocolPanel.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

void Play(const char* sound) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(sound, true, false);
}

void Tip(const char* text) {
  if (UIManager* manager = UIManager::Instance()) manager->ShowTip(text, 1.5f, false);
}

std::string Row(const char* row, const char* part) { return std::string(row) + "/" + part; }

}  // namespace

void SettingPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  scrollRect = FindPart<engine::ScrollRect>(root, kScrollPath);
  engine::GameObject* content = FindPart(root, kItemContentPath);
  itemContent = content;
  // Everything below, from the row listeners to the close button and the sliders, is set up only
  // when the row container exists.
  if (!content) return;
  engine::Transform* rows = content->transform();
  sensitivityTxt = FindPart<engine::Text>(rows, kSensitivityTextPath);

  // The listeners hold a weak reference and test it when they are called, so one that outlives the
  // panel does nothing.
  engine::Weak<SettingPanel> self(this);
  auto click = [&](const std::string& path, void (SettingPanel::*action)()) {
    OnClick(rows, path, [self, action] {
      if (SettingPanel* panel = self.Get()) (panel->*action)();
    });
  };
  click("music/Button", &SettingPanel::onMusicBtn);
  click("sound/Button", &SettingPanel::onSoundBtn);
  click("calibrate", &SettingPanel::onCailBtn);
  click("rate", &SettingPanel::onRateBtn);
  // The panel is hidden before the scene load is asked for; the other order would start the load
  // with the settings still open.
  OnClick(rows, "tutorial", [self] {
    SettingPanel* panel = self.Get();
    if (!panel) return;
    panel->onTutorialBtn();
    panel->OnPlaySong();
  });
  for (std::size_t i = 0; i < kKeyActionCount; ++i)
    OnClick(rows, kKeyRows[i], [self, i] {
      if (SettingPanel* panel = self.Get()) panel->onKeyRow(static_cast<KeyAction>(i));
    });
  OnClick(root, kCloseButtonPath, [self] {
    if (SettingPanel* panel = self.Get()) panel->onClose();
  });
  if (engine::Slider* slider = SliderAt("vibration"))
    slider->onValueChanged.AddListener([self](float) {
      if (SettingPanel* panel = self.Get()) panel->onVibrateBtn();
    });
  if (engine::Slider* slider = SliderAt("Sensitivity"))
    slider->onValueChanged.AddListener([self](float) {
      if (SettingPanel* panel = self.Get()) panel->onSensitivityBtn();
    });
}

// Looks the slider up again on each call instead of keeping it; null when the container or the
// row's slider is missing, which callers must test.
engine::Slider* SettingPanel::SliderAt(const char* row) const {
  engine::GameObject* rows = itemContent.Get();
  return rows ? FindPart<engine::Slider>(rows->transform(), Row(row, "Slider")) : nullptr;
}

void SettingPanel::OnEnable() {
  const SaveData& save = SaveData::Instance();
  ShowSwitch("music", save.musicSwitch);
  ShowSwitch("sound", save.soundSwitch);
  // Set without telling: showing the panel neither vibrates nor saves.
  if (engine::Slider* slider = SliderAt("vibration")) slider->SetValueWithoutNotify(static_cast<float>(save.vibrateValue) / 100);
  if (engine::Slider* slider = SliderAt("Sensitivity")) slider->SetValueWithoutNotify(save.Sensitivity);
  ShowSensitivity();
  // StopWaiting redraws only if a wait was on, so ShowKeys follows for the usual case of none.
  StopWaiting();
  ShowKeys();
  if (engine::ScrollRect* scroll = scrollRect.Get()) {
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
  }
}

void SettingPanel::OnDisable() {
  StopWaiting();
  // LateUpdate clears isBusy while the panel is active; a panel closed in the middle of a wait
  // clears it here.
  isBusy = false;
  DataManager::SaveGameDataToJson();
  Play("menuCancel");
}

void SettingPanel::ShowSwitch(const char* row, bool on) {
  engine::GameObject* rows = itemContent.Get();
  if (!rows) return;
  SetShown(FindPart(rows->transform(), Row(row, "Button/on")), on);
  SetShown(FindPart(rows->transform(), Row(row, "Button/off")), !on);
}

void SettingPanel::ShowSensitivity() {
  engine::Text* text = sensitivityTxt.Get();
  if (!text) return;
  // A stored 0.5 is shown as "1.5". snprintf cuts a text longer than 15 characters instead of
  // overrunning the buffer.
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1f", static_cast<double>(Utility::Round(SaveData::Instance().Sensitivity + 1, 1)));
  text->SetText(shown);
}

void SettingPanel::onMusicBtn() {
  Play("menuClick");
  SaveData& save = SaveData::Instance();
  save.musicSwitch = !save.musicSwitch;
  ShowSwitch("music", save.musicSwitch);
  // The switch was flipped above, so it holds the new state here: turning music on starts the
  // track, turning it off stops it.
  if (AudioManager* audio = AudioManager::Instance) {
    if (save.musicSwitch) {
      audio->PlayBGM();
    } else {
      audio->StopBGM();
    }
  }
  DataManager::SaveGameDataToJson();
}

void SettingPanel::onSoundBtn() {
  Play("menuClick");
  SaveData& save = SaveData::Instance();
  save.soundSwitch = !save.soundSwitch;
  ShowSwitch("sound", save.soundSwitch);
  DataManager::SaveGameDataToJson();
}

void SettingPanel::onVibrateBtn() {
  const engine::Slider* slider = SliderAt("vibration");
  if (!slider) return;
  SaveData& save = SaveData::Instance();
  // Stored as a whole number with the fraction cut off: 0.5 gives 50, and 0.005 gives 0, which is
  // saved but does not vibrate. OnEnable divides by 100 to go back.
  save.vibrateValue = static_cast<std::int32_t>(slider->value() * 100);
  if (save.vibrateValue > 0) Utility::Vibrate(std::int64_t{save.vibrateValue});
  DataManager::SaveGameDataToJson();
}

void SettingPanel::onSensitivityBtn() {
  const engine::Slider* slider = SliderAt("Sensitivity");
  if (!slider) return;
  SaveData::Instance().Sensitivity = slider->value();
  ShowSensitivity();
}

void SettingPanel::onCailBtn() {
  Play("menuClick");
  if (UIManager* manager = UIManager::Instance()) manager->ShowPanel(UIType::CALIBRATE, true);
}

void SettingPanel::onRateBtn() {
  Play("menuClick");
  PlatformTool::RateForUs();
}

void SettingPanel::onTutorialBtn() {
  Play("menuClick");
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::SETTING, true);
}

void SettingPanel::OnPlaySong() {
  Play("menuConfirm");
  if (AudioManager* audio = AudioManager::Instance) audio->StopBGM();
  std::shared_ptr<SongData> song = ProtocolPanel::TutorialSong();
  GameManager::Instance().curSong = song;
  LoadScene* load = LoadScene::Instance();
  if (!load) {
    engine::Log::Error("No start-up controller: the tutorial is not replayed");
    return;
  }
  // The callback takes its own share of the song, which keeps the record alive until the scene has
  // loaded. It uses no panel member, so it still works when this panel is gone by then.
  load->LoadGameScene(song, [song] {
    DataManager::ABUnload();
    DataManager::ABLoadAssets(*song);
    InitGame(song);
  });
}

void SettingPanel::InitGame(const std::shared_ptr<SongData>& songData) { ProtocolPanel::InitGame(songData); }

void SettingPanel::onClose() {
  if (UIManager* manager = UIManager::Instance()) manager->HidePanel(UIType::SETTING, true);
}

void SettingPanel::ShowKeys() {
  engine::GameObject* rows = itemContent.Get();
  if (!rows) return;
  const KeyBindings& keys = KeyBindings::Current();
  for (std::size_t i = 0; i < kKeyActionCount; ++i) {
    auto* cap = FindPart<engine::Text>(rows->transform(), Row(kKeyRows[i], "cap/txt"));
    if (!cap) continue;
    // waiting_ is tested before it is read. With action 2 waiting, row 2 shows "?" and the others
    // keep their key names.
    const bool waiting = waiting_ && static_cast<std::size_t>(*waiting_) == i;
    cap->SetText(waiting ? "?" : keys.Key(static_cast<KeyAction>(i)));
  }
}

void SettingPanel::onKeyRow(KeyAction action) {
  Play("menuClick");
  waiting_ = action;
  waitFrom_ = engine::Time::frameCount();
  isBusy = true;  // Escape is a key to refuse now, not the panel's back key
  ShowKeys();
}

// Leaves isBusy set; LateUpdate or OnDisable clears it.
void SettingPanel::StopWaiting() {
  if (!waiting_) return;
  waiting_.reset();
  ShowKeys();
}

void SettingPanel::Update() {
  if (!waiting_ || engine::Time::frameCount() == waitFrom_) return;  // not waiting, or the press that began it
  // Keys come before touches: when both arrive in one frame, the key is taken. Of several keys
  // pressed together, the first in the list counts.
  const auto keys = engine::Input::keysDown();
  if (!keys.empty()) {
    TakeKey(keys.front());
    return;
  }
  for (const engine::PointerInput& step : engine::Input::pointerEvents())
    if (step.action == engine::PointerAction::Down) {
      StopWaiting();  // a touch elsewhere gives up; the key stays
      return;
    }
}

// The back key is read in the frame's updates, before or after this panel's: only at the end of the
// frame that ended the wait may it close the panel again, so the Escape refused does not close it.
void SettingPanel::LateUpdate() {
  if (!waiting_) isBusy = false;
}

void SettingPanel::TakeKey(std::int32_t keycode) {
  // Copied before StopWaiting empties waiting_; reading it afterwards would be undefined.
  const KeyAction action = *waiting_;
  StopWaiting();
  const auto bound = KeyBindings::Rebind(action, engine::Input::KeyName(keycode));
  // StopWaiting has already drawn the old key, so the rows are drawn again after Rebind.
  ShowKeys();
  if (bound) {
    Play("menuClick");
    return;
  }
  switch (bound.error().kind) {
    case KeyBindingError::Kind::BackKey:
      Tip("Escape is the back key");
      break;
    case KeyBindingError::Kind::Taken:
      Tip("That key is taken!");
      break;
    case KeyBindingError::Kind::NotWritten:
      Tip("The keys could not be saved");
      break;
    case KeyBindingError::Kind::Unknown:
      break;
  }
}

}  // namespace game
