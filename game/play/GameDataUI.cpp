/*
 * Keeps one run's books on screen. Awake finds the parts and registers for game events, which
 * change score, combo and health as they arrive, while Update polls the instrumental track's clock
 * for the time, the end and the stars. ChangeHead has to come after Awake, because Awake clears
 * isspecial, and ToGame rearms the flags that allow one end and one revive offer. The song's end,
 * the skip control and the development keys all meet in OverGameBtn, which posts the results.
 * Health, combo and the end flags are class-wide, so they outlive a single display.
 */
#include "game/content/SongRules.h"
#include "game/play/GameDataUI.h"

#include <cmath>
#include <cstdio>

#include "engine/assets/PrefabFields.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/SpriteCache.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/PanelRequests.h"
#include "game/core/GameConfig.h"
#include "game/core/RunState.h"
#include "game/play/CameraSetting.h"
#include "game/play/OnPlayTouchArea.h"

namespace game {

namespace {

// A path that is not found gives an empty handle instead of an error, so users of the parts test
// them before use.
template <class T>
engine::Weak<T> PartAt(engine::Transform* root, const char* path) {
  engine::Transform* found = root->Find(path);
  if (!found) return {};
  return found->gameObject()->GetComponent<T>();
}

engine::Weak<engine::GameObject> ObjectAt(engine::Transform* root, const char* path) {
  engine::Transform* found = root->Find(path);
  return found ? engine::Weak<engine::GameObject>(found->gameObject()) : engine::Weak<engine::GameObject>();
}

void SetActive(const engine::Weak<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

void SetAlpha(engine::Image* image, float alpha) {
  if (image) image->color.a = alpha;
}

// Fades `image` to `peak` in `in` seconds and back to 0 in `out` seconds, restarting a flash in play.
void Flash(engine::Image* image, float peak, float in, float out) {
  if (!image) return;
  engine::Tween::KillTweensOf(image);
  engine::Sequence::Create().Append(engine::TweenAlpha(image, peak, in)).Append(engine::TweenAlpha(image, 0, out));
}

}  // namespace

// The clip length is floored first: a clip of 125.7 s at 60.2 s leaves 125 - 60.2 = 64.8 s, shown
// as 1 minute 4 seconds, and it counts as finished once the clock passes 124 s.
GameDataUI::Remaining GameDataUI::RemainingAt(double clipSeconds, double t) {
  const int wholeSeconds = static_cast<int>(std::floor(clipSeconds));
  const double r = wholeSeconds - t;
  Remaining out;
  out.minute = static_cast<int>(r / 60);
  out.second = static_cast<int>(std::fmod(r, 60.0));
  // Both parts are 0 exactly while less than a second is left; a clock already past the end
  // counts as finished too.
  out.finished = r < 1;
  return out;
}

// Clears the class-wide values a previous display may have left, then finds the parts and
// registers the listeners. ID and GameEnd are not touched here.
void GameDataUI::Awake() {
  NormalEnd = false;
  NowHp_Value = GameConfig::InitHp;
  Combo_num = 0;
  OtherScore_Sum = 0;
  isspecial = false;
  Score_Sum = Perfect_num = Good_num = Bad_num = stars = 0;
  MaxHp = static_cast<float>(SaveData::Instance().Sumhp);
  for (int d = 0; d < 10; ++d) digits_[static_cast<std::size_t>(d)] = engine::SpriteCache::GetSprite("Font/num" + std::to_string(d));
  FindParts();

  using Bus = EventManager<GameSceneEvent>;
  using NoteBus = EventManager<GameSceneEvent, NoteObj*>;
  using FloatBus = EventManager<GameSceneEvent, float>;
  const engine::Weak<engine::Component> self(this);
  EventManager<MainSceneEvent, std::shared_ptr<game::SongData>>::AddListener(
      MainSceneEvent::ToGame, self,
      [this](engine::Component*, const std::shared_ptr<game::SongData>& song) { OnToGame(song); });
  // Perfect and Good share one handler; the tally to raise is passed by reference.
  NoteBus::AddListener(GameSceneEvent::NotePerfect, self,
                       [this](engine::Component*, NoteObj* const&) { OnJudged(GameConfig::Perfect_Score, Perfect_num); });
  NoteBus::AddListener(GameSceneEvent::NoteCool, self,
                       [this](engine::Component*, NoteObj* const&) { OnJudged(GameConfig::Good_Score, Good_num); });
  NoteBus::AddListener(GameSceneEvent::NoteMiss, self, [this](engine::Component*, NoteObj* const&) { OnMiss(); });
  Bus::AddListener(GameSceneEvent::ReviveSuccess, self, [this](engine::Component*) { OnReviveSuccess(); });
  Bus::AddListener(GameSceneEvent::GamePause, self, [this](engine::Component*) { ShowPaused(true); });
  Bus::AddListener(GameSceneEvent::GameResume, self, [this](engine::Component*) { ShowPaused(false); });
  Bus::AddListener(GameSceneEvent::ReactorBeep, self, [this](engine::Component*) { Flash(Mask.Get(), 0.4f, 0.1f, 0.1f); });
  // The fade acts on a CanvasGroup over the whole display, added on first use if the object has
  // none.
  FloatBus::AddListener(GameSceneEvent::HudFade, self, [this](engine::Component*, const float& alpha) {
    auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    if (!group) return;
    engine::Tween::KillTweensOf(group);
    engine::TweenAlpha(group, alpha, 0.7f);
  });
  // The float that comes with the event is not read. The mask turns red in 0.1 s, then black over
  // 2 s, and this sequence does not clear it again.
  FloatBus::AddListener(GameSceneEvent::RedToBlack, self, [this](engine::Component*, const float&) {
    engine::Image* mask = Mask.Get();
    if (!mask) return;
    engine::Tween::KillTweensOf(mask);
    engine::Sequence::Create()
        .Append(engine::TweenColor(mask, {1, 0, 0, 1}, 0.1f))
        .Append(engine::TweenColor(mask, engine::Color::Black(), 2.0f));
  });
}

// GameHpText and SelfImg are class-wide handles, filled here so that the static ChangeHead can
// reach them. Only the three main texts are reported when absent; other absent parts simply stay
// empty.
void GameDataUI::FindParts() {
  engine::Transform* root = transform();
  GameTimeText = PartAt<engine::Text>(root, kTimeTextPath);
  GameHpText = PartAt<engine::Text>(root, kHpTextPath);
  Hp_img = ObjectAt(root, kHeartPath);
  Hp_Img = ObjectAt(root, kHeartLossPath);
  Num_0 = PartAt<engine::Image>(root, kDigitPaths[0]);
  Num_1 = PartAt<engine::Image>(root, kDigitPaths[1]);
  Num_2 = PartAt<engine::Image>(root, kDigitPaths[2]);
  ComboImg = PartAt<engine::Image>(root, kComboLabelPath);
  ScoreText = PartAt<engine::Text>(root, kScoreTextPath);
  SongValue = PartAt<engine::Image>(root, kProgressFillPath);
  for (std::size_t i = 0; i < V.size(); ++i) V[i] = ObjectAt(root, kStarPaths[i]);
  SelfImg = PartAt<engine::Image>(root, kHeadPath);
  Btn_Par = PartAt<engine::RectTransform>(root, kLaneButtonsPath);
  MissMask = PartAt<engine::Image>(root, kMissMaskPath);
  TriggerLine = PartAt<engine::Image>(root, kTriggerLinePath);
  Mask = PartAt<engine::Image>(root, kMaskPath);
  PauseOn = ObjectAt(root, kPauseOnPath);
  PauseOff = ObjectAt(root, kPauseOffPath);
  skipobj = ObjectAt(root, kSkipPath);
  if (!GameTimeText || !ScoreText || !GameHpText)
    engine::Log::Warning(gameObject()->name() + ": the display lacks its time, score or health text");
}

void GameDataUI::Start() {
  // The track may not exist yet at this point; Update tries again until GameSong is set.
  if (RunMusic* music = RunState::Music(); music && music->InstrumentalTrack()) GameSong = music->InstrumentalTrack();
  if (engine::RectTransform* strip = Btn_Par.Get()) {
    const engine::Vec2 at = strip->anchoredPosition();
    // Only y is fitted, x stays. CameraSetting writes CameraMult in its Awake, so reading it in
    // Start avoids depending on which object wakes first.
    strip->SetAnchoredPosition({at.x, OnPlayTouchArea::FittedY(at.y, strip->rect().height, CameraSetting::CameraMult)});
  }
  if (auto* button = PartAt<engine::Button>(transform(), kPauseButtonPath).Get())
    button->onClick.AddListener([this] { PauseGameBtn(); });
  // The tutorial's skip control ends the run at once, as any end of a run does.
  if (engine::GameObject* skip = skipobj.Get())
    if (auto* button = skip->GetComponent<engine::Button>()) button->onClick.AddListener([this] { OverGameBtn(); });
  ShowCombo();
}

// Only ever switches infinite health on; Awake and ResetClassState switch it off. With no display
// alive the handles are empty, and just the class-wide values change.
void GameDataUI::ChangeHead(int id) {
  ID = id;
  bool mate = false;
  if (const auto found = DataManager::SongDataList.find(id); found != DataManager::SongDataList.end() && found->second)
    mate = found->second->Player2 == "mate";
  if (IsTutorial(id) || mate) {
    if (engine::Text* hp = GameHpText.Get()) {
      hp->SetText("∞");
      // Two levels above the text in kHpTextPath is the Hp object, so the hearts disappear
      // together with the number.
      if (engine::Transform* group = hp->transform()->parent() ? hp->transform()->parent()->parent() : nullptr)
        group->gameObject()->SetActive(false);
    }
    // The head's parent in kHeadPath also holds the progress fill and the star marks, so these are
    // hidden with it.
    if (engine::Image* head = SelfImg.Get())
      if (engine::Transform* holder = head->transform()->parent()) holder->gameObject()->SetActive(false);
    NowHp_Value = 999;
    // This flag is what makes health infinite: UpdateHealth returns early on it and so never
    // offers a revive. The 999 alone would not do, since OnToGame sets health back to MaxHp.
    isspecial = true;
  }
  if (engine::Image* head = SelfImg.Get()) {
    head->SetNativeSize();
    head->transform()->localScale = {0.6f, 0.6f, 1};
  }
}

// Rearms the run: without clearing these flags OverGameBtn would ignore the next end and
// UpdateHealth would withhold the next revive offer. A null song just hides the skip control.
void GameDataUI::OnToGame(const std::shared_ptr<game::SongData>& song) {
  SongData = song;
  SetActive(skipobj, song && IsTutorial(song->SongID));
  NowHp_Value = MaxHp;
  runOver_ = false;
  endScheduled_ = false;
  revivePosted_ = false;
}

void GameDataUI::OnJudged(int score, int& count) {
  // The old total is kept so that the text counts up from it, for example from 500 to 600 for a
  // score of 100.
  const int before = Score_Sum;
  Score_Sum += score;
  ++Combo_num;
  ++count;
  ShowScore(before, Score_Sum);
  ShowCombo();
  Flash(TriggerLine.Get(), 1, 0.2f, 0.1f);
}

// Every miss breaks the combo and is tallied, but health drops at most once per grace period.
// Misses at 0, 0.4 and 1.2 s cost two health: the second falls within the 1 s after the first, the
// third does not.
void GameDataUI::OnMiss() {
  Combo_num = 0;
  ++Bad_num;
  Flash(MissMask.Get(), 0.7f, 0.2f, 0.2f);
  ShowCombo();
  if (!Invincible) {
    NowHp_Value -= 1;
    SetActive(Hp_img, false);
    // The heart breaks: the loss picture swells and fades, then the heart shows again.
    if (engine::GameObject* loss = Hp_Img.Get()) {
      loss->SetActive(true);
      engine::Transform* t = loss->transform();
      // The previous swell is stopped before the scale is reset. Its 0.5 s is shorter than the 1 s
      // grace period, so one loss normally finishes before the next can start.
      engine::Tween::KillTweensOf(t);
      t->localScale = {1, 1, 1};
      engine::TweenLocalScale(t, 1.6f, 0.5f).SetEase(engine::Ease::OutQuad);
      if (auto* picture = loss->GetComponent<engine::Image>()) {
        engine::Tween::KillTweensOf(picture);
        picture->color.a = 1;
        // The callback holds weak handles, and SetActive skips an empty one, so it does no harm if
        // the pictures are gone by then.
        engine::TweenAlpha(picture, 0, 0.5f).OnComplete([weak = engine::Weak<engine::GameObject>(loss), heart = Hp_img] {
          SetActive(weak, false);
          SetActive(heart, true);
        });
      }
    }
    // Started only by a miss that cost health, so misses within the grace period do not prolong
    // it.
    StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { Invincible = false; }, kGraceSeconds));
  }
  Invincible = true;
}

// Half a second passes before play resumes. Refilled health, the cleared revivePosted_ and IsPlay
// then change in one call, so UpdateHealth cannot see an empty bar with the offer rearmed. Score
// and judgement tallies are kept.
void GameDataUI::OnReviveSuccess() {
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] {
        Combo_num = 0;
        OtherScore_Sum = 0;
        NowHp_Value = MaxHp;
        revivePosted_ = false;
        RunState::IsPlay = true;
        if (RunMusic* music = RunState::Music()) music->ResumeBgSound();
        if (ReviveUsed) ReviveUsed();
        ShowCombo();
      },
      0.5f));
}

void GameDataUI::ShowScore(int from, int to) {
  engine::Text* text = ScoreText.Get();
  if (!text) return;
  // Notes can come faster than the 0.5 s count, and two counts at once would both write this text.
  engine::Tween::KillTweensOf(text);
  engine::Tween::Count(text, from, to, kCountUpSeconds, [text](int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    text->SetText(buffer);
  });
}

// Digits run from units upward: combo 105 puts 5, 0 and 1 into Num_0, Num_1 and Num_2. A combo of
// 0 or 1 shows nothing, leading places stay hidden, and above 999 only the last three digits
// appear.
void GameDataUI::ShowCombo() {
  const int combo = Combo_num;
  const std::array<engine::Image*, 3> digits = {Num_0.Get(), Num_1.Get(), Num_2.Get()};
  int place = 1;
  for (engine::Image* digit : digits) {
    if (digit) digit->sprite = digits_[static_cast<std::size_t>(combo / place % 10)];
    place *= 10;
  }
  SetAlpha(ComboImg.Get(), combo > 1 ? 1.0f : 0.0f);
  SetAlpha(digits[0], combo > 1 ? 1.0f : 0.0f);
  SetAlpha(digits[1], combo > 9 ? 1.0f : 0.0f);
  SetAlpha(digits[2], combo >= 100 ? 1.0f : 0.0f);
}

void GameDataUI::ShowPaused(bool paused) {
  SetActive(PauseOff, paused);
  SetActive(PauseOn, !paused);
}

void GameDataUI::Update() {
  if (RunMusic* music = RunState::Music(); !GameSong && music && music->InstrumentalTrack())
    GameSong = music->InstrumentalTrack();
  const engine::AudioSource* song = GameSong.Get();
  const bool hasClip = song && song->clip();
  if (hasClip && !GameEnd) UpdateTime(*song);
  UpdateHealth();
  // Progress goes on after GameEnd stops the time display. In a 30 s clip the end is seen just
  // after 29 s, at a fill of about 0.967, and the third star at 0.98 is only reached at 29.4 s,
  // during the wait for the results.
  if (hasClip) UpdateProgress(*song);
  if (DevKeys) UpdateDevKeys();
}

void GameDataUI::UpdateTime(const engine::AudioSource& song) {
  const double length = song.clip()->length();
  // SongSecond holds the whole clip, not the rest of a minute: 125.7 s gives 125 here and 2 in
  // SongMinute.
  SongSecond = static_cast<int>(std::floor(length));
  SongMinute = SongSecond / 60;
  const Remaining left = RemainingAt(length, song.time());
  currentMinute = left.minute;
  currentSecond = left.second;
  // runOver_ keeps a run that was already ended by hand from scheduling a second end.
  if (left.finished && !endScheduled_ && !runOver_) {
    GameEnd = true;
    NormalEnd = true;
    endScheduled_ = true;
    // NormalEnd is already set here, so the delayed OverGameBtn awards the gold.
    StartRoutine(DelayToInvoke::DelayToInvokeDo([this] { OverGameBtn(); }, kResultsDelaySeconds));
  }
  engine::Text* text = GameTimeText.Get();
  // The text is rebuilt only when a shown value changes; the initial -1 values force the first
  // write.
  if (!text || (currentMinute == shownMinute_ && currentSecond == shownSecond_)) return;
  shownMinute_ = currentMinute;
  shownSecond_ = currentSecond;
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", currentMinute, currentSecond);
  text->SetText(buffer);
}

void GameDataUI::UpdateHealth() {
  // Health of exactly 0 must pass this test, because the revive offer below depends on it. Before
  // LoginNote nothing is shown or offered.
  if (NowHp_Value < 0 || isspecial || !GameConfig::LoginNote) return;
  if (engine::Text* text = GameHpText.Get(); text && (NowHp_Value != shownHp_ || MaxHp != shownMaxHp_)) {
    shownHp_ = NowHp_Value;
    shownMaxHp_ = MaxHp;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.0f/%.0f", static_cast<double>(NowHp_Value), static_cast<double>(MaxHp));
    text->SetText(buffer);
  }
  if (NowHp_Value <= 0 && RunState::IsPlay && !revivePosted_) {
    // The revive offer clears IsPlay; the flag keeps this to one offer per loss even before it does.
    revivePosted_ = true;
    // The music stops before the offer is posted; OnReviveSuccess resumes it.
    if (RunMusic* music = RunState::Music()) music->StopBgSound();
    EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::Revive, this);
  }
  // A MaxHp of 0 gives a ratio of 0 instead of a division by zero.
  otherValue = MaxHp > 0 ? NowHp_Value / MaxHp : 0;
}

void GameDataUI::UpdateProgress(const engine::AudioSource& song) {
  if (!GameConfig::LoginNote || !RunState::IsPlay) return;
  const double length = song.clip()->length();
  const float fill = length > 0 ? static_cast<float>(song.time() / length) : 0;
  if (engine::Image* bar = SongValue.Get()) bar->fillAmount = fill;
  // The tutorial fills the bar but earns no stars. Its id can arrive through ChangeHead or through
  // ToGame, so both are checked.
  if (IsTutorial(ID) || (SongData && IsTutorial(SongData->SongID))) return;
  // Tested from the highest mark down, so one mark is completed per frame and lower ones keep the
  // look from earlier frames. A fill of 0.70 fails 0.98 and passes 0.65, giving V[1] and 2 stars.
  // At exactly 0 no branch runs, so a clock that reads 0 does not erase earned stars.
  if (fill > kStarMarks[2]) {
    MarkComplete(V[2].Get());
    stars = 3;
  } else if (fill > kStarMarks[1]) {
    MarkComplete(V[1].Get());
    stars = 2;
  } else if (fill > kStarMarks[0]) {
    MarkComplete(V[0].Get());
    stars = 1;
  } else if (fill > 0) {
    stars = 0;
  }
}

// Called every frame while the fill is in a mark's range, so it only sets states that can be set
// again without effect.
void GameDataUI::MarkComplete(engine::GameObject* mark) {
  if (!mark) return;
  if (engine::Transform* t = mark->transform()->Find("incomplete")) t->gameObject()->SetActive(false);
  if (engine::Transform* t = mark->transform()->Find("complete")) t->gameObject()->SetActive(true);
}

void GameDataUI::UpdateDevKeys() {
  struct DevKey {
    const char* name;
    int stars;  // -1: leave the stars and the end flag as they are
  };
  // Keys are tried in this order and the first one pressed ends the run, so F4 wins over F2 in the
  // same frame.
  static constexpr DevKey kKeys[] = {{"F4", 3}, {"F2", 2}, {"F3", 1}, {"F1", -1}};
  for (const DevKey& key : kKeys) {
    if (!engine::Input::GetKeyDown(key.name)) continue;
    if (key.stars >= 0) {
      stars = key.stars;
      // Makes the forced end count as a full play, which includes the gold in the results.
      NormalEnd = true;
    }
    OverGameBtn();
    return;
  }
}

void GameDataUI::PauseGameBtn() {
  EventManager<GameSceneEvent>::PostNotification(GameSceneEvent::GamePause, this);
  if (OpenPausePanel) OpenPausePanel();
  else PanelRequests::ShowPanel(UIType::PAUSE, true);
}

void GameDataUI::OverGameBtn() {
  if (runOver_) return;
  // Set before the post, so a listener that calls back into this method returns at once.
  runOver_ = true;
  // One record is made on first use and overwritten by later runs, so a listener that needs the
  // numbers longer must copy them.
  if (!results_) results_ = std::make_shared<GameDataUI>();
  GameDataUI& r = *results_;
  r.Score_num = Score_Sum;
  r.Perfect_num = Perfect_num;
  r.Good_num = Good_num;
  r.Bad_num = Bad_num;
  r.stars = stars;
  // A run cut short pays no gold; the tutorial pays none either way, as the block below overrides
  // this.
  r.Gold_num = NormalEnd ? GameConfig::Gold : 0;
  r.Songname.clear();
  if (const auto found = DataManager::SongDataList.find(ID); found != DataManager::SongDataList.end() && found->second)
    r.Songname = found->second->SongName;
  if (IsTutorial(ID)) {
    r.Songname = "tutorial";
    r.Gold_num = 0;
  }
  EventManager<GameSceneEvent, GameDataUI*>::PostNotification(GameSceneEvent::OverGame, this, results_.get());
  GameEnd = true;
}

// Resets only the class-wide members. The score, tallies and run flags of a living display remain,
// and its emptied health text and head handles are filled again only by FindParts.
void GameDataUI::ResetClassState() {
  GameDataUI::ID = 0;
  GameDataUI::GameEnd = false;
  GameDataUI::NormalEnd = false;
  GameDataUI::GameHpText = {};
  GameDataUI::NowHp_Value = GameConfig::InitHp;
  GameDataUI::Combo_num = 0;
  GameDataUI::SelfImg = {};
  GameDataUI::isspecial = false;
  GameDataUI::otherValue = 0;
  GameDataUI::OtherScore_Sum = 0;
  GameDataUI::DevKeys = false;
  GameDataUI::OpenPausePanel = nullptr;
  GameDataUI::ReviveUsed = nullptr;
}

}  // namespace game
