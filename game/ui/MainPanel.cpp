/*
 * Runs the main menu: finds its parts by path, shows the songs of the chosen category and keeps a
 * two-singer animation going. Awake looks the parts up and attaches the click handlers; OnEnable
 * subscribes to data changes, refreshes the balances and the skin preview and starts the duet;
 * Start makes the reward and new-song checks and fills the list. Panel buttons go out through
 * PanelRequests, while tabs swap the list in place and record the choice in currentType. Parts are
 * held weakly and tested before use, so a missing one costs only its own piece of the screen.
 */
#include "game/ui/MainPanel.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "game/content/DataManager.h"
#include "game/content/NetworkTool.h"
#include "game/content/SaveData.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/flow/PlayController.h"
#include "game/services/AudioManager.h"

namespace game {
namespace {

// The poses of the duet, by draw: "right" twice as likely, "left" never.
constexpr int kPoseCount = 4;
// The values index the columns of kPoseStates, so both must keep the same order.
enum Pose { Up, Down, Right, Idle };
constexpr Pose kDrawnPoses[kPoseCount] = {Up, Down, Right, Right};
// A pose's state in the menu characters' controllers: the player's skin controllers and the
// opponent's name theirs differently.
constexpr const char* kPoseStates[][4] = {
    {"up", "down", "right", "idle"},
    {"HERO_NOTE_Up", "HERO_NOTE_Down", "HERO_NOTE_Right", "HERO_NOTE_Idle"},
    {"Other_Up", "Other_Down", "Other_Right", "Other_Idle"},
};

// Takes the first row whose state the controller has, so callers need not know which naming a skin
// uses. With no match the animator stays as it is.
void PlayPose(engine::Animator* animator, Pose pose) {
  if (!animator || !animator->hasController()) return;
  for (const auto& states : kPoseStates) {
    if (animator->HasState(0, engine::AnimatorStringToHash(states[pose]))) {
      // Idle is played without a start time; a sung pose is given time 0, so the same pose drawn
      // twice in a row starts over.
      if (pose == Idle) animator->Play(states[pose], 0);
      else animator->Play(states[pose], 0, 0);
      return;
    }
  }
}

// Null when either the object or the component is missing. It logs nothing, so a caller that cares
// must warn itself.
template <class T>
T* ComponentAt(engine::Transform* root, std::string_view path) {
  engine::Transform* found = root->Find(path);
  return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

void Show(engine::GameObject* object, std::string_view child, bool shown) {
  if (!object) return;
  if (engine::Transform* found = object->transform()->Find(child)) found->gameObject()->SetActive(shown);
}

}  // namespace

engine::Component* MainPanel::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* panel = object.AddComponent<MainPanel>();
  if (!panel) return nullptr;
  ReadFields(*panel, fields);
  fields.Read("heroScale", panel->heroScale);
  fields.Read("guestHeroScale", panel->guestHeroScale);
  return panel;
}

// Three outcomes: null outside 0..17, the whole list for 0, otherwise the series' list. Type 3
// looks up "chase"; a series absent from the dictionary gives the empty kNone, so choosing its tab
// empties the list instead of leaving the previous songs there.
const SongDataList* MainPanel::SongsOfTab(int type) {
  if (type < 0 || type >= kTabCount) return nullptr;
  if (type == 0) return &DataManager::SongList;
  static const SongDataList kNone;
  const auto found = DataManager::SeriesSongDict.find(std::string(kTabSeries[static_cast<std::size_t>(type)]));
  return found == DataManager::SeriesSongDict.end() ? &kNone : &found->second;
}

void MainPanel::Awake() {
  UIBase::Awake();
  engine::Transform* root = transform();
  songScroll = ComponentAt<SongScroll>(root, kSongScrollPath);
  typeScroll = ComponentAt<engine::ScrollRect>(root, kTypeScrollPath);
  if (engine::Transform* tabs = root->Find(kTypeButtonsPath)) typeBtnObj = tabs->gameObject();
  if (engine::Transform* dot = root->Find(kRedpointPath)) redpoint = dot->gameObject();
  heroImg = ComponentAt<engine::Image>(root, kHeroPath);
  heroAC = ComponentAt<engine::Animator>(root, kHeroPath);
  enemyImg = ComponentAt<engine::Image>(root, kEnemyPath);
  enemyAC = ComponentAt<engine::Animator>(root, kEnemyPath);
  if (!songScroll) engine::Log::Warning("MainPanel: no song list at \"" + std::string(kSongScrollPath) + "\"");

  struct Handler {
    const char* path;
    void (MainPanel::*handler)();
  };
  static constexpr Handler kButtons[] = {
      {"bg/settingBtn", &MainPanel::onSettingBtn},   {"bg/skinBtn", &MainPanel::onSkinBtn},
      {"bg/moreGameBtn", &MainPanel::onMoreGameBtn}, {"bg/coinShopBtn", &MainPanel::onCoinShopBtn},
      {"bg/hpShopBtn", &MainPanel::onHpShopBtn},
  };
  // The member pointer is copied into the lambda, and a missing button only warns, leaving the
  // others working.
  for (const Handler& h : kButtons) {
    if (auto* button = ComponentAt<engine::Button>(root, h.path))
      button->onClick.AddListener([this, handler = h.handler] { (this->*handler)(); });
    else
      engine::Log::Warning("MainPanel: no button at \"" + std::string(h.path) + "\"");
  }
  // The captured number is both the tab's child index and its row in kTabSeries, so the order of
  // the children must follow that table.
  for (int type = 0; type < kTabCount; ++type)
    if (engine::GameObject* tab = Tab(type))
      if (auto* button = tab->GetComponent<engine::Button>()) button->onClick.AddListener([this, type] { onTypeBtn(type); });
}

engine::GameObject* MainPanel::Tab(int type) const {
  engine::GameObject* tabs = typeBtnObj.Get();
  if (!tabs || type < 0 || type >= tabs->transform()->childCount()) return nullptr;
  return tabs->transform()->GetChild(type)->gameObject();
}

// The whole list matches currentType's initial 0, so the list and the selected tab agree before
// any click.
void MainPanel::Start() {
  CheckDailyReward();
  if (SongScroll* list = songScroll.Get()) list->initScroll(DataManager::SongList, 0);
  CheckNewSongList();
}

void MainPanel::CheckDailyReward() {
  SaveData& save = SaveData::Instance();
  // An empty or unreadable time becomes the minimum date, which differs from any real day, so a
  // player without a recorded reward is offered one.
  if (save.rewardTime.empty()) save.rewardTime = DateTime::Min().ToText();
  const DateTime last = DateTime::FromText(save.rewardTime).value_or(DateTime::Min());
  StartRoutine(NetworkTool::GetNetDateTime([last](DateTime now) {
    // Calendar days are compared, not elapsed hours: a reward at 23:50 makes the next one due at
    // 00:10, twenty minutes later. The answer comes through a callback, hence the copy of the last
    // date.
    if (now.year != last.year || now.month != last.month || now.day != last.day)
      PanelRequests::ShowPanel(UIType::REWARD, true);
  }));
}

// The dot marks a song list whose hash differs from the stored one. With nothing stored the old
// hash is empty, so the first known list counts as new.
void MainPanel::CheckNewSongList() {
  SaveData& save = SaveData::Instance();
  if (save.NewSongListMd5.empty()) return;
  engine::Preferences* store = engine::Preferences::Current();
  save.OldSongListMd5 = store ? store->GetString("OldSongListMd5") : std::string();
  if (save.OldSongListMd5 == save.NewSongListMd5) return;
  // Stored as soon as the difference is seen, so the same list does not light the dot again on the
  // next run, even if the tab was not opened.
  if (store) store->SetString("OldSongListMd5", save.NewSongListMd5);
  if (engine::GameObject* dot = redpoint.Get()) dot->SetActive(true);
}

void MainPanel::OnEnable() {
  EventManager<DataEvent>::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) {
    ShowTxt();
    refreshUI();
  });
  // The upper bound is exclusive, giving 1 to 3 turns; the pose draw in playMainAnim relies on the
  // same rule to stay inside its table.
  animPlayTimes = engine::Random::Range(1, 4);
  animId = 0;
  engine::Transform* root = transform();
  Coin_txt = ComponentAt<engine::Text>(root, kCoinTextPath);
  Hp_txt = ComponentAt<engine::Text>(root, kHpTextPath);
  ShowTxt();
  refreshUI();
  playMainAnim(animId, animPlayTimes);
}

// Pairs with the listener added in OnEnable: its callback captures this panel, and without the
// removal each showing would add another.
void MainPanel::OnDisable() { EventManager<DataEvent>::RemoveListener(this); }

// The size is set again each frame so that it follows whichever picture the animation is showing.
void MainPanel::Update() {
  if (engine::Image* hero = heroImg.Get()) hero->SetNativeSize();
  if (engine::Image* enemy = enemyImg.Get()) enemy->SetNativeSize();
}

void MainPanel::onSettingBtn() { PanelRequests::ShowPanel(UIType::SETTING, false); }
void MainPanel::onSkinBtn() { PanelRequests::ShowPanel(UIType::SKIN, false); }
void MainPanel::onMoreGameBtn() { PanelRequests::ShowPanel(UIType::MOREGAME, true); }
void MainPanel::onCoinShopBtn() { PanelRequests::ShowPanel(UIType::COINSHOP, true); }
void MainPanel::onHpShopBtn() { PanelRequests::ShowPanel(UIType::HPSHOP, true); }

void MainPanel::onTypeBtn(int type) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound("menuClick");
  // Tapping the selected tab still clicks, but does not refill the list, which would send it back
  // to its start.
  if (type == currentType) return;
  if (const SongDataList* songs = SongsOfTab(type))
    if (SongScroll* list = songScroll.Get()) list->initScroll(*songs, 0);
  // Tab 1 is the "new" series and carries the dot, so opening it counts as having seen the new
  // songs.
  if (type == 1)
    if (engine::GameObject* dot = redpoint.Get()) dot->SetActive(false);
  // The old tab must be fetched before currentType changes, or the wrong one would be switched
  // off.
  engine::GameObject* old = Tab(currentType);
  Show(old, "off", true);
  Show(old, "on", false);
  currentType = type;
  engine::GameObject* now = Tab(currentType);
  Show(now, "on", true);
  Show(now, "off", false);
  if (now)
    if (engine::Transform* icon = now->transform()->Find("icon")) {
      // Earlier tweens on the icon are stopped first, so quick taps do not leave two of them
      // pulling at one scale.
      engine::Tween::KillTweensOf(icon);
      engine::Sequence::Create()
          .Append(engine::TweenLocalScale(icon, 1.2f, 0.1f))
          .Append(engine::TweenLocalScale(icon, 1.0f, 0.1f));
    }
}

void MainPanel::onTypeBtnDown(engine::GameObject* obj) {
  if (obj) engine::TweenLocalScale(obj->transform(), 1.2f, 0.2f);
}

void MainPanel::onTypeBtnUp(engine::GameObject* obj) {
  if (obj) engine::TweenLocalScale(obj->transform(), 1.0f, 0.2f);
}

void MainPanel::ShowTxt() {
  const SaveData& save = SaveData::Instance();
  if (engine::Text* coin = Coin_txt.Get()) coin->SetText(std::to_string(save.coin));
  if (engine::Text* hp = Hp_txt.Get()) hp->SetText(std::to_string(save.Sumhp));
}

// The controller changes at once, the size and scale 0.01 s later, so that the new controller can
// put its picture up before it is measured. Skin 10 ends at (-5.2, 5.2, 1) with the default
// scales, the others at (-0.3, 0.3, 1).
void MainPanel::refreshUI() {
  const int skin = SaveData::Instance().skinId;
  if (engine::Animator* hero = heroAC.Get()) hero->SetController(PlayController::ChangeSkin(0, skin, false));
  const float scale = skin == 10 ? guestHeroScale : heroScale;
  // The delayed call holds a weak copy, which reads as null if the image has gone by then.
  engine::Weak<engine::Image> image = heroImg;
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [image, scale] {
        if (engine::Image* hero = image.Get()) {
          hero->SetNativeSize();
          // The preview is mirrored; z stays 1 so that the picture's matrix can be inverted.
          hero->transform()->localScale = {-scale, scale, 1};
        }
      },
      0.01f));
}

// Plays one turn and schedules the next with one fewer left. Starting from (0, 2), the player
// sings at counts 2 and 1; the call with 0 hands over to the opponent and draws a new count of 1
// to 3. A singer thus keeps the lead for 2 to 6 seconds.
void MainPanel::playMainAnim(int id, int playTimes) {
  if (playTimes <= 0) {
    id = id == 0 ? 1 : 0;
    playTimes = engine::Random::Range(1, 4);
  }
  animId = id;
  animPlayTimes = playTimes;
  const Pose pose = kDrawnPoses[engine::Random::Range(0, kPoseCount)];
  engine::Animator* singer = id == 0 ? heroAC.Get() : enemyAC.Get();
  engine::Animator* other = id == 0 ? enemyAC.Get() : heroAC.Get();
  PlayPose(singer, pose);
  PlayPose(other, Idle);
  StartRoutine(DelayToInvoke::DelayToInvokeDo([this, id, playTimes] { playMainAnim(id, playTimes - 1); }, kDuetSeconds));
}

}  // namespace game
