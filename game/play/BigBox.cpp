/*
 * Scrolls the note field down during a run, takes it back after a miss and switches the bar
 * camera. The countdown's start places the field, and Update lowers it by frame time once ISMOVE
 * is set, while the bars are counted from the song clock. After a miss the field is tweened back
 * and a tip appears; DRAGTOUCH hides the tip and lets field and music go on. The end of a run
 * clears the shared run flags and the spawner's list.
 */
#include "game/content/SongRules.h"
#include "game/play/BigBox.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/play/GameDataUI.h"
#include "game/content/JsonSong.h"
#include "game/play/NoteEntrance.h"
#include "game/play/NoteObj.h"
#include "game/play/TouchControl.h"
#include "game/play/TouchControl_1.h"

namespace game {

namespace {
constexpr float kBottom = -20000;
constexpr float kRestHeight = 0.9f;  // world y of the field with no calibration
constexpr float kRewindSeconds = 1.0f;
constexpr float kSightSlideSeconds = 0.1f;

// The sight picture of a side (0 left, 1 right), or null when the play screen has none.
engine::Transform* SightOf(int side) {
  // Both casts are needed to give the two branches one common pointer type.
  SightControl* control = side == 0 ? static_cast<SightControl*>(TouchControl::Instance.Get())
                                    : static_cast<SightControl*>(TouchControl_1::Instance.Get());
  if (!control) return nullptr;
  engine::RectTransform* sight = control->SightObj.Get();
  return sight ? sight->transform() : nullptr;
}
}  // namespace

// The field falls moveSpeed units per second, so the added height is what it covers in the
// calibration time: 100 ms at speed 10 adds 1 and gives 1.9.
float BigBox::StartHeight(float calibrationMs, float moveSpeed) {
  return calibrationMs * moveSpeed / 1000 + kRestHeight;
}

float BigBox::RewindSightX(int lane) {
  static constexpr float kX[] = {-287, -130, 130, 287};
  // Lanes outside 0 to 3 take the nearest end, so lane 5 gives 287.
  return kX[std::clamp(lane, 0, 3)];
}

void BigBox::Awake() {
  if (!ClaimInstance()) return;
  smoothTime = 10000 / NoteObj::MoveSpeed;
  EventManager<GameSceneEvent>::AddListener(GameSceneEvent::LoginNote, this,
                                            [this](engine::Component*) { OnLoginNote(); });
  EventManager<GameSceneEvent, GameDataUI*>::AddListener(GameSceneEvent::OverGame, this,
                                                         [this](engine::Component*, GameDataUI* const&) { init(); });
  EventManager<GameSceneEvent, NoteObj*>::AddListener(GameSceneEvent::MissBack, this,
                                                      [this](engine::Component*, NoteObj* const& note) { OnMissBack(note); });
}

void BigBox::OnEnable() {
  ISMOVE = false;
  targetPosition = {0, kBottom, 0};
}

void BigBox::OnLoginNote() {
  // Read again at each countdown, so a changed calibration counts from the next run. SoundManager
  // uses this same value to set the song time after a miss.
  CaliBrateValue = static_cast<float>(SaveData::Instance().caliBrateValue);
  transform()->SetPosition({0, StartHeight(CaliBrateValue, NoteObj::MoveSpeed), 0});
  if (engine::GameObject* tip = xinshoutip.Get()) tip->SetActive(false);
}

void BigBox::Update() {
  // LoginNote is on from the countdown's start, but ISMOVE comes with SoundStart, so the field
  // waits at its start height in between.
  if (!GameConfig::LoginNote || !RunState::IsPlay || !ISMOVE) return;
  const float y = transform()->position().y;
  const float step = engine::Time::deltaTime() * NoteObj::MoveSpeed;
  transform()->SetPosition({0, std::max(kBottom, y - step), 0});
  // The tutorial leaves here, so it never switches the bar camera.
  if (IsTutorial(RunState::curSong->SongID)) return;
  const SongData* chart = DataManager::ChartOf(RunState::curSong->SongJsonName);
  bpmmnum = chart ? RunState::BarIndex(RunState::SongTime(), chart->SongBPM, 4) : 0;
  BarCamera(bpmmnum);
}

bool BigBox::BarCamera(double bar) {
  const std::string& chartName = RunState::curSong->SongJsonName;
  if (!DataManager::SongMainDic.contains(chartName)) return false;
  const std::vector<BPMData>* sections = JsonSong::SectionsOf(chartName);
  // The last section is left out: with 9 sections, bars 0 to 7 pass and 8 is refused. Converting
  // the size before subtracting makes an empty list give -1 instead of a huge unsigned number.
  if (!sections || bar < 0 || bar >= static_cast<double>(sections->size()) - 1) return false;
  const int index = static_cast<int>(bar);
  // Update calls this every frame, and curbpm keeps a bar from switching the camera again while it
  // lasts. Only marked bars whose index divides by 4 count, such as 0, 4 and 8.
  if (index == curbpm || !(*sections)[static_cast<std::size_t>(index)].isBpmNull || index % 4 != 0) return false;
  curbpm = index;
  // Accepted bars alternate: with the camera closed, bar 4 would post Note_Belong_Other and bar 8
  // then Note_Belong_Self.
  if (!IsOpenCamera) {
    IsOpenCamera = true;
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Note_Belong_Other, this);
  } else {
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Note_Belong_Self, this);
    IsOpenCamera = false;
  }
  return true;
}

void BigBox::init() {
  ISMOVE = false;
  NoteEntrance::index = 0;
  NoteEntrance::NoteList.clear();
  GameConfig::LoginNote = false;
  RunState::IsPlaying = false;
  GameDataUI::GameEnd = false;
  // A resting place only; the next countdown sets the calibrated height.
  transform()->localPosition = {0, 0, 0};
  targetPosition = {0, kBottom, 0};
}

void BigBox::OnMissBack(NoteObj* note) {
  if (!note) return;
  Ypos = note->BigBoxPosY;
  // The parts run one after another: the field for 1 s, the sight for 0.1 s, then the tip at 1.1
  // s. Without a sight the tip comes after 1 s.
  engine::Sequence rewind = engine::Sequence::Create();
  rewind.Append(engine::TweenLocalPositionY(transform(), Ypos, kRewindSeconds));
  if (engine::Transform* sight = SightOf(note->side()))
    rewind.Append(engine::TweenLocalPositionX(sight, RewindSightX(note->Note_Type), kSightSlideSeconds));
  rewind.AppendCallback([this] {
    if (engine::GameObject* tip = xinshoutip.Get()) tip->SetActive(true);
  });
}

void BigBox::DRAGTOUCH() {
  // Field and music have to resume together, since the field moves by frame time and would drift
  // from a clock that stands still.
  ISMOVE = true;
  if (RunMusic* music = RunState::Music()) music->ResumeBgSound();
  if (engine::GameObject* tip = xinshoutip.Get()) tip->SetActive(false);
}

void BigBox::ResetClassState() {
  // Drops the reference only; the object itself is not destroyed here.
  BigBox::Instance = nullptr;
  BigBox::CaliBrateValue = 0;
  BigBox::ISMOVE = false;
  BigBox::Ypos = 0;
  BigBox::IsOpenCamera = false;
}

}  // namespace game
