/*
 * Shows the result of a round, pays its coins, and leads on to the next song, a replay or the
 * menu. Awake finds the parts, OnEnable resets the flags and subscribes, and ShowText then fills
 * the panel from one GameDataUI, copying it to record_ for the steps that run later. After a win,
 * Update moves a pointer whose place sets xGold; a claim freezes it, asks for a rewarded ad and
 * pays in ClaimAnswered. Next and Again meet in OnClikPlay, which starts OnPlay after a delay.
 * Coins, unlocks and stars live in SaveData, so each change is followed by Save.
 */
#include "game/ui/GameOverPanelUI.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Settings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"
#include "game/content/DataManager.h"
#include "game/content/SaveData.h"
#include "game/content/SongRules.h"
#include "game/core/DelayToInvoke.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/PlayController.h"
#include "game/flow/SoundManager.h"
#include "game/play/GameDataUI.h"
#include "game/services/AdController.h"
#include "game/services/AudioManager.h"
#include "game/services/OurGameAnalysis.h"
#include "game/core/PanelRequests.h"
#include "game/ui/CellSlide.h"
#include "game/ui/RevivePanel.h"
#include "game/ui/UIScrollItem.h"
#include "game/ui/UIManager.h"

namespace game {
namespace {

using SongPtr = std::shared_ptr<SongData>;

constexpr engine::Color kOpaqueWhite{1, 1, 1, 1};
constexpr engine::Color kClearWhite{1, 1, 1, 0};
constexpr engine::Vec2 kGetGoldPlace{19.5f, 65};
constexpr engine::Vec2 kClaimTextAtWin{50, -5.6f};
constexpr engine::Vec2 kClaimTextClaimed{0, -5.6f};
constexpr engine::Vec2 kNextTextUnlocked{0, -5};
constexpr engine::Vec2 kNextTextLocked{24.8f, -5};
constexpr float kCellSlideDelay = 0.25f;
constexpr int kRevivesAtResult = 999;

using SceneBus = EventManager<GameSceneEvent>;
using GameBus = EventManager<GameEvent>;
using DataBus = EventManager<DataEvent>;
using AdsBus = EventManager<GameEventForAds>;

void PlayEffect(std::string_view name) {
  if (AudioManager* audio = AudioManager::Instance) audio->PlaySound(name, true, false);
}

void Save() { DataManager::SaveGameDataToJson(); }

// Only looks up and never creates an entry, unlike songInfo[...] in onNextBtn and OnPlay. Null
// means no song or no saved record, and callers treat both alike.
SongInfo* InfoOf(const SongData* song) {
  if (!song) return nullptr;
  auto& infos = SaveData::Instance().songInfo;
  const auto found = infos.find(song->SongID);
  return found != infos.end() ? &found->second : nullptr;
}

// Accepts a null parent, so lookups can be chained without a check between them.
engine::GameObject* ChildOf(engine::GameObject* parent, std::string_view path) {
  if (!parent) return nullptr;
  engine::Transform* found = parent->transform()->Find(path);
  return found ? found->gameObject() : nullptr;
}

// The top edge of a stretched rect, kept with its bottom edge where it is.
void SetTopOffset(engine::RectTransform* rt, engine::Vec2 offsetMax) {
  if (!rt) return;
  const engine::Vec2 pivot = rt->pivot(), size = rt->sizeDelta(), position = rt->anchoredPosition();
  // The rect's size and position are rebuilt from its edges. With pivot 0.5, height -200 and
  // position 0 the bottom offset is 100; a new top offset of -50 gives height -150 and position
  // 25, and the bottom stays at 100. The x of offsetMax sets the right edge in the same way.
  const engine::Vec2 offsetMin{position.x - size.x * pivot.x, position.y - size.y * pivot.y};
  const engine::Vec2 newSize{offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
  rt->SetSizeDelta(newSize);
  rt->SetAnchoredPosition({offsetMin.x + newSize.x * pivot.x, offsetMin.y + newSize.y * pivot.y});
}

// No stars give an empty name, which ShowText takes as no sound to play.
std::string StarSound(int stars) {
  switch (stars) {
    case 3: return "star_03";
    case 2: return "star_02";
    case 1: return "star_01";
    default: return {};
  }
}

}  // namespace

// --- The rules. ---

int GameOverPanelUI::GoldAt(float x) {
  // The tests go from the outer bands inwards, so each line only needs the edges of its own band.
  // Upper edges belong to the band they close: 70 gives 60, 71 gives 120, 235 to 310 give 240, 311
  // gives 180, and 478 is back at 60.
  if (x <= 70 || x > 477) return 60;
  if (x <= 154 || x > 390) return 120;
  if (x <= 234 || x > 310) return 180;
  return 240;
}

// A triangle wave: the phase runs from 0 to 2 over a sweep there and back, and its second half is
// mirrored. After one and a half sweeps the phase is 1.5 and t is 0.5, halfway on the return.
// Negative times count as 0.
float GameOverPanelUI::PointerXAt(float fromX, float seconds) {
  const float phase = std::fmod(std::max(seconds, 0.0f), 2 * kPointerSweepSeconds) / kPointerSweepSeconds;
  const float t = phase <= 1 ? phase : 2 - phase;
  return fromX + (kPointerEndX - fromX) * t;
}

// Picks up to kSuggestionCount hot songs, preferably those right after the current one, by sliding
// a window over the list in one pass. With a count of 3, ten hot songs and the current one at
// index 4, the window moves from 0,1,2 to 5,6,7 and stays there. With the current one at 8 it ends
// as 6,7,9, so a song near the end still gets a full set.
std::vector<SongPtr> GameOverPanelUI::Suggestions(const std::vector<SongPtr>& list, const game::SongData* current) {
  // Stays -1 when the current song isn't in the list; every pick then lies behind it, and the
  // first hot songs are kept.
  std::ptrdiff_t c = -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == current) c = static_cast<std::ptrdiff_t>(i);
  std::vector<SongPtr> picked;
  std::ptrdiff_t first = 0;  // index in the list of the first pick
  std::vector<std::ptrdiff_t> pickedAt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const SongPtr& song = list[i];
    if (!song || song.get() == current || !game::SongData::IsSet(song->isHot)) continue;
    const std::size_t n = picked.size();
    first = pickedAt.empty() ? 0 : pickedAt.front();
    // The window is full and its oldest pick already follows the current song, so later songs
    // can't improve it.
    if (n >= kSuggestionCount && first > c) continue;
    // The oldest pick still precedes the current song and makes room for this one; both vectors
    // drop their front together to stay aligned.
    if (first < c && n >= kSuggestionCount) {
      picked.erase(picked.begin());
      pickedAt.erase(pickedAt.begin());
    }
    picked.push_back(song);
    pickedAt.push_back(static_cast<std::ptrdiff_t>(i));
  }
  return picked;
}

// Wraps from the last song to the first, and a list of one returns the same song. An unknown
// current song leads to the start of the list; only an empty list or an empty slot gives null.
SongPtr GameOverPanelUI::NextSongAfter(const std::vector<SongPtr>& list, const game::SongData* current) {
  if (list.empty()) return nullptr;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == current) return list[(i + 1) % list.size()];
  return list.front();
}

bool GameOverPanelUI::OffersRating(const SaveData& save, const DateTime& now) {
  return !save.isRate && save.rateDate.day != now.day && save.isAcceptProctol;
}

// An empty difficulty is the normal one, while an empty result means an unknown difficulty, for
// which ShowText leaves the sprite alone. The views point at literals, so they stay valid after
// the temporary string that ShowText may pass in.
std::string_view GameOverPanelUI::DifficultyLabel(std::string_view difficulty) {
  if (difficulty == "-easy") return "home_ui_txt_easy";
  if (difficulty.empty()) return "home_ui_txt_normal";
  if (difficulty == "-hard") return "home_ui_txt_hard";
  return {};
}

// Both the stage and the music must be built in to skip the check of the song's files; one of them
// alone isn't enough.
bool GameOverPanelUI::NeedsNetwork(const game::SongData& song) {
  const SongTraits traits = SongRules::Of(song);
  if (traits.Has(SongTrait::BuiltInStage) && traits.Has(SongTrait::BuiltInMusic)) return false;
  return !DataManager::checkSongAssest(song);
}

// --- The panel. ---

engine::Component* GameOverPanelUI::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* panel = object.AddComponent<GameOverPanelUI>();
  if (!panel) return nullptr;
  ReadFields(*panel, fields);
  fields.Read("StartValue", panel->StartValue);
  return panel;
}

void GameOverPanelUI::ResetClassState() {
  SongData.reset();
  resultSaved_ = false;
}

void GameOverPanelUI::Awake() {
  UIBase::Awake();
  // Must come first: the two ad buttons hooked up below are among the parts it finds.
  FindParts();
  if (engine::Button* button = adButton_Next.Get()) button->onClick.AddListener([this] { onNextBtn(); });
  if (engine::Button* button = adButton_coin.Get()) button->onClick.AddListener([this] { onGetCoinBtn_x3(); });
  auto listen = [this](std::string_view path, auto handler) {
    engine::GameObject* object = ChildOf(gameObject(), path);
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (button) button->onClick.AddListener(std::move(handler));
    else engine::Log::Warning("GameOverPanel: no button at \"" + std::string(path) + "\"");
  };
  listen(kAgainButtonPath, [this] { AgainGameBtn(); });
  listen(kCoinShopButtonPath, [this] { onCoinShopBtn(); });
  listen(kHomeButtonPath, [this] { GoToMain(); });
}

void GameOverPanelUI::FindParts() {
  engine::GameObject* root = gameObject();
  auto object = [&](std::string_view path) {
    engine::GameObject* found = ChildOf(root, path);
    if (!found) engine::Log::Warning("GameOverPanel: no object at \"" + std::string(path) + "\"");
    return found;
  };
  // A missing object leaves the reference as it was; an object without the component sets it to
  // null. Users of these parts therefore test Get() each time.
  auto component = [&]<class T>(std::string_view path, engine::Weak<T>& out) {
    if (engine::GameObject* found = object(path)) out = found->GetComponent<T>();
  };
  component(kCoinTextPath, coinTxt);
  component(kGoldNumPath, GoldNum);
  nextBtnObj = object(kNextButtonPath);
  getCoinBtnObj = object(kGetCoinButtonPath);
  component(kNextButtonPath, adButton_Next);
  component(kGetCoinButtonPath, adButton_coin);
  homebtn = object(kHomeButtonPath);
  songContent = object(kSongContentPath);
  component(kScrollPath, ScrollObj);
  component(kBGImgPath, BGImg);
  Get_Gold = object(kGetGoldPath);
  Get_Movie = object(kGetMoviePath);
  MoveXGold = object(kStripPath);
  Pointer = object(kPointerPath);
  component(kPointerPath, rect);
  StartObj = object(kStarsPath);
  component(kStarsPath, starAnimator);
  component(kDiffPath, diffImg);
  resultAnimator = root->GetComponent<engine::Animator>();
  component(kGetMoviePath, watchvideo);
  // Resting places are recorded here, before any slide has moved the cells. A cell without a rect
  // still gets an entry, so that the index in this vector equals the child index ShowSuggestions
  // uses.
  cellHomeX_.clear();
  if (engine::GameObject* content = songContent.Get())
    for (int i = 0; i < content->transform()->childCount(); ++i) {
      auto* cell = content->transform()->GetChild(i)->gameObject()->GetComponent<engine::RectTransform>();
      cellHomeX_.push_back(cell ? cell->anchoredPosition().x : 0.0f);
    }
}

void GameOverPanelUI::OnEnable() {
  // Stays false until the delayed star step has run, since the stars are written later than the
  // rest of the result.
  resultSaved_ = false;
  AdsBus::PostNotification(GameEventForAds::OnGameFinished, this);
  PlayEffect("popIn");
  if (SaveData::Instance().isAcceptProctol && PanelRequests::IsActive(UIType::MAIN))
    PanelRequests::HidePanel(UIType::MAIN, false);
  if (LoadScene* flow = LoadScene::Instance()) flow->LoadGametoMain(nullptr);
  if (AudioManager* audio = AudioManager::Instance) audio->PlayBGM();
  isHideInter = false;
  GameBus::AddListener(GameEvent::HideGameOverInter, this, [this](engine::Component*) { isHideInter = true; });
  DataBus::AddListener(DataEvent::DataRefresh, this, [this](engine::Component*) { reFreshUI(); });
  GameManager::IsPlay = false;
  if (engine::Button* button = adButton_Next.Get()) button->interactable = true;
  if (engine::Button* button = adButton_coin.Get()) button->interactable = true;
  isGetCoinSuccess = false;
}

void GameOverPanelUI::OnDisable() {
  // Posted before the listeners are removed, while this panel is still subscribed to the event
  // itself.
  GameBus::PostNotification(GameEvent::HideGameOverInter, this);
  GameBus::RemoveListener(this);
  DataBus::RemoveListener(this);
  pointerMoving_ = false;
}

void GameOverPanelUI::Update() {
  if (!pointerMoving_) return;
  // Time counts only while the pointer moves, so after a pause the sweep goes on from where it
  // stopped instead of jumping ahead.
  pointerSeconds_ += engine::Time::deltaTime();
  if (engine::RectTransform* pointer = rect.Get()) {
    const engine::Vec2 at = pointer->anchoredPosition();
    pointer->SetAnchoredPosition({PointerXAt(pointerFromX_, pointerSeconds_), at.y});
  }
  // Runs after the move, so that xGold and its label match the pointer's new place.
  CheckPoniterAnmi();
}

// Fills the whole panel for one finished round. The order matters: the texts are found before they
// count up, the coins are paid before the balance is drawn, and the next song is chosen before its
// button is refreshed.
void GameOverPanelUI::ShowText(const GameDataUI& overdata) {
  record_ = {overdata.Score_num, overdata.Perfect_num, overdata.Good_num, overdata.Bad_num,
             overdata.stars,     overdata.Gold_num,    overdata.Songname};
  GameManager& game = GameManager::Instance();
  // A song already kept here stays; curSong only fills an empty place. AgainGameBtn replays this
  // one.
  if (!SongData) SongData = game.curSong;
  // 1. Reset.
  if (engine::GameObject* home = homebtn.Get()) home->SetActive(false);
  RevivePanel::revivenum = kRevivesAtResult;
  if (SoundManager* sound = SoundManager::instance) {
    if (sound->GameAudio) sound->GameAudio->SetClip(nullptr);
    if (sound->BgmAudio) sound->BgmAudio->SetClip(nullptr);
  }
  // Also looks up the six text references, which the count-ups below read.
  ResetTexts();
  // 2. Count-ups.
  CountUp(Perfect_txt.Get(), record_.perfect);
  CountUp(Good_txt.Get(), record_.good);
  CountUp(Bad_txt.Get(), record_.bad);
  CountUp(Score_txt.Get(), record_.score);
  CountUp(Gold_txt.Get(), record_.gold);
  // 3. The panel's entrance and the stars' sound.
  if (engine::Animator* stars = starAnimator.Get()) stars->Play("ef_closestar1 0", 0, 0);
  if (engine::Animator* result = resultAnimator.Get()) result->Play("GameOverPanel", 0, 0);
  if (const std::string sound = StarSound(record_.stars); !sound.empty()) PlayEffect(sound);
  // 4. The stars, a moment later.
  ShowStarsLater();
  // 5. Coins.
  game.CurCoin = record_.gold;
  // The round's gold is paid here at once, not when the count-up ends. A later claim adds only a
  // difference on top.
  SaveData::Instance().coin += record_.gold;
  if (engine::Text* text = Song_txt.Get()) text->SetText(record_.songName);
  // 6. Difficulty label.
  if (engine::Image* label = diffImg.Get()) {
    // Undoes the clear colour that ShowLost gives the label after a lost tutorial, so it has to
    // come before ShowLost.
    label->color = kOpaqueWhite;
    const std::string_view name = DifficultyLabel(game.curSong ? game.curSong->Difficulty : std::string());
    if (!name.empty())
      if (auto sprite = DataManager::SongAtlasSprite(name)) label->sprite = std::move(sprite);
    label->SetNativeSize();
  }
  // 7, 8. Won or lost.
  if (game.CurCoin != 0) ShowWon();
  else ShowLost();
  // 9. Suggestions.
  ShowSuggestions();
  // 10. Next song.
  game.nextSong = NextSongAfter(DataManager::SongList, game.curSong.get());
  // Leaves an empty song rather than null, so nextSong can be read without a check after this.
  if (!game.nextSong) game.nextSong = std::make_shared<game::SongData>();
  // Draws the balance and the next button from SaveData and nextSong, so both must be final by
  // now.
  reFreshUI();
  // 11. Home button later; the save now.
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] {
        if (engine::GameObject* home = homebtn.Get()) home->SetActive(true);
      },
      kHomeButtonDelaySeconds));
  // Keeps the coins right away; the stars follow with their own save in Stars.
  Save();
}

void GameOverPanelUI::ResetTexts() {
  auto text = [&](std::string_view path, engine::Weak<engine::Text>& out) {
    engine::GameObject* found = ChildOf(gameObject(), path);
    out = found ? found->GetComponent<engine::Text>() : nullptr;
    if (engine::Text* t = out.Get()) {
      // A count-up left from an earlier showing would otherwise go on writing numbers over the
      // blank text.
      engine::Tween::KillTweensOf(t);
      t->SetText("");
    } else {
      engine::Log::Warning("GameOverPanel: no text at \"" + std::string(path) + "\"");
    }
  };
  text(kSongTextPath, Song_txt);
  text(kScoreTextPath, Score_txt);
  text(kPerfectTextPath, Perfect_txt);
  text(kGoodTextPath, Good_txt);
  text(kBadTextPath, Bad_txt);
  text(kGoldTextPath, Gold_txt);
}

// Replaces any running count on the same text, so two tweens never write to it in turn. The start
// value is set directly, so the label isn't blank before the tween's first step.
void GameOverPanelUI::CountUp(engine::Text* text, int to) {
  if (!text) return;
  engine::Tween::KillTweensOf(text);
  text->SetText(std::to_string(StartValue));
  engine::Tween::Count(text, StartValue, to, kCountUpSeconds, [text](int n) { text->SetText(std::to_string(n)); });
}

void GameOverPanelUI::ShowStarsLater() {
  // Copied into the routine, so the delayed step shows the stars of this result.
  const int stars = record_.stars;
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this, stars] {
        if (engine::Animator* movie = watchvideo.Get()) movie->Play("Get_Movie", 0, 0);
        engine::Animator* animator = starAnimator.Get();
        // Without stars only the closed pose is played and no best is touched; resultSaved_ is
        // still set afterwards.
        if (stars == 0) {
          if (animator) animator->Play("ef_closestar1 0", 0, 0);
        } else {
          Stars(stars);
          if (animator) animator->Play("ef_closestar" + std::to_string(stars), 0, 0);
        }
        // The showing's saves are all done once the stars are kept.
        resultSaved_ = true;
      },
      kStarsDelaySeconds));
}

// Raises the stored best for the song's difficulty and never lowers it: with 2 stored, a result of
// 1 leaves 2 and a result of 3 writes 3. An unknown difficulty or a song without a saved record
// changes nothing, though the save still runs.
void GameOverPanelUI::Stars(int star) {
  SongInfo* info = InfoOf(GameManager::Instance().curSong.get());
  const std::string difficulty = SongData ? SongData->Difficulty : std::string("?");
  std::int32_t* best = nullptr;
  if (info && SongData) {
    if (difficulty == "-easy") best = &info->star_easy;
    else if (difficulty.empty()) best = &info->star_normal;
    else if (difficulty == "-hard") best = &info->star_hard;
  }
  if (best) *best = std::max(*best, star);
  Save();
}

// ShowText takes a nonzero amount of gold as a win. This opens the multiplier strip and starts its
// pointer.
void GameOverPanelUI::ShowWon() {
  if (engine::GameObject* gold = Get_Gold.Get()) {
    gold->SetActive(true);
    if (auto* place = gold->GetComponent<engine::RectTransform>()) place->SetAnchoredPosition(kGetGoldPlace);
  }
  if (engine::Image* image = BGImg.Get()) image->SetEnabled(true);
  if (engine::GameObject* movie = Get_Movie.Get()) movie->SetActive(true);
  if (engine::GameObject* strip = MoveXGold.Get()) strip->SetActive(true);
  if (engine::RectTransform* pointer = rect.Get())
    pointer->SetAnchoredPosition({kPointerStartX, pointer->anchoredPosition().y});
  // Start place and elapsed time are reset together with the pointer itself, because PointerXAt
  // works out every position from these two alone.
  pointerFromX_ = kPointerStartX;
  pointerSeconds_ = 0;
  PoninterAnmi();
  if (engine::Button* button = adButton_coin.Get()) button->interactable = true;
  engine::GameObject* claim = getCoinBtnObj.Get();
  if (claim) claim->SetActive(true);
  // Puts back the icons and the text's place, which ClaimAnswered changes after a successful
  // claim.
  SetChildActive(claim, "off", false);
  SetChildActive(claim, "adIcon", true);
  SetChildActive(claim, "coinIcon", true);
  SetChildPosition(claim, "Text", kClaimTextAtWin);
  OurGameAnalysis::Event("song_" + record_.songName, "win");
  SetTopOffset(ScrollObj.Get(), {0, kWonScrollTop});
}

void GameOverPanelUI::ShowLost() {
  // Stops Update from moving the pointer and recomputing xGold behind the hidden strip.
  pointerMoving_ = false;
  if (engine::GameObject* movie = Get_Movie.Get()) movie->SetActive(false);
  if (engine::GameObject* strip = MoveXGold.Get()) strip->SetActive(false);
  if (engine::GameObject* gold = Get_Gold.Get()) gold->SetActive(false);
  // The claim button belongs to the strip: nothing to multiply on a loss.
  if (engine::GameObject* claim = getCoinBtnObj.Get()) claim->SetActive(false);
  if (engine::Image* image = BGImg.Get()) image->SetEnabled(false);
  OurGameAnalysis::Event("song_" + record_.songName, "lose");
  SetTopOffset(ScrollObj.Get(), {0, kLostScrollTop});
  if (SongData && IsTutorial(SongData->SongID)) {
    if (engine::GameObject* stars = StartObj.Get()) stars->SetActive(false);
    if (engine::Image* label = diffImg.Get()) label->color = kClearWhite;
  }
}

void GameOverPanelUI::ShowSuggestions() {
  suggestions_ = Suggestions(DataManager::SongList, GameManager::Instance().curSong.get());
  engine::GameObject* content = songContent.Get();
  if (!content) return;
  // The prefab may hold fewer cells than there can be suggestions, and extra children are left
  // alone.
  const int cells = std::min<int>(kSuggestionCount, content->transform()->childCount());
  for (int i = 0; i < cells; ++i) {
    engine::GameObject* cell = content->transform()->GetChild(i)->gameObject();
    cell->SetActive(true);
    if (auto* item = cell->GetComponent<UIScrollItem>()) item->init(i, suggestions_);
    auto* place = cell->GetComponent<engine::RectTransform>();
    if (!place) continue;
    const float home = static_cast<std::size_t>(i) < cellHomeX_.size() ? cellHomeX_[static_cast<std::size_t>(i)] : 0.0f;
    // Ends a slide still running from an earlier showing. The target is the recorded home, not the
    // current place, which may be mid-slide.
    engine::Tween::KillTweensOf(place);
    auto slide = engine::TweenAnchoredPositionX(place, home, kCellSlideSeconds);
    slide.From(home + kCellSlideFromX);
    // Each cell starts a little later: cell 2 waits 0.25 + 2 * 0.05 = 0.35 s and is home at 0.85
    // s.
    CellSlide(slide, i, kCellSlideDelay);
  }
}

// Runs from ShowText and on every DataRefresh. A next song without a saved record counts as
// locked: the icon shows and the text moves aside for it.
void GameOverPanelUI::reFreshUI() {
  const GameManager& game = GameManager::Instance();
  const SongInfo* next = InfoOf(game.nextSong.get());
  const bool unlocked = next && next->isUnlock;
  engine::GameObject* button = nextBtnObj.Get();
  SetChildActive(button, "icon", !unlocked);
  SetChildPosition(button, "Text", unlocked ? kNextTextUnlocked : kNextTextLocked);
  if (engine::Text* text = coinTxt.Get()) text->SetText(std::to_string(SaveData::Instance().coin));
}

// --- The coin multiplier. ---

void GameOverPanelUI::PoninterAnmi() { pointerMoving_ = true; }

void GameOverPanelUI::CheckPoniterAnmi() {
  const engine::RectTransform* pointer = rect.Get();
  xGold = GoldAt(pointer ? pointer->anchoredPosition().x : kPointerStartX);
  if (engine::Text* text = GoldNum.Get()) text->SetText("+" + std::to_string(xGold));
}

// Freezes the pointer at the pressed place and asks for the ad. Timer A frees the button again and
// timer B restarts the pointer, so the strip recovers even if no answer comes; ClaimAnswered
// cancels whichever no longer fits.
void GameOverPanelUI::onGetCoinBtn_x3() {
  const engine::RectTransform* pointer = rect.Get();
  Gold_Pos_x = pointer ? pointer->anchoredPosition().x : kPointerStartX;
  pointerMoving_ = false;
  if (engine::Button* button = adButton_coin.Get()) button->interactable = false;
  // The previous timer is stopped first, or it could free the button too early for this press.
  StopTimer(timerA_);
  timerA_ = StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] {
        if (engine::Button* button = adButton_coin.Get()) button->interactable = true;
      },
      kButtonLockSeconds));
  StopTimer(timerB_);
  timerB_ = StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] {
        if (!isGetCoinSuccess) PoninterAnmi();
      },
      kPointerRestartSeconds));
  // The answer may come after the panel is destroyed; it is then dropped.
  const engine::Weak<GameOverPanelUI> self(this);
  AdController::Instance().ShowRewardAd(
      [self](bool success, AdType) {
        if (GameOverPanelUI* panel = self.Get()) panel->ClaimAnswered(success);
      },
      "GetCoinVideo_x3", "");
}

void GameOverPanelUI::ClaimAnswered(bool success) {
  if (!success) {
    // The pointer starts again at once instead of waiting for timer B, which would have nothing
    // left to do. The button still waits for timer A.
    StopTimer(timerB_);
    PoninterAnmi();
    return;
  }
  isGetCoinSuccess = true;
  StopTimer(timerB_);
  pointerMoving_ = false;
  // Timer B may have set the pointer moving while the ad ran. Returning it to the pressed place
  // before the amount is recomputed makes the payment match what the player stopped on.
  if (engine::RectTransform* pointer = rect.Get()) pointer->SetAnchoredPosition({Gold_Pos_x, pointer->anchoredPosition().y});
  CheckPoniterAnmi();
  // Otherwise the timer would enable the button again after the claim is paid.
  StopTimer(timerA_);
  if (engine::Button* button = adButton_coin.Get()) button->interactable = false;
  // ShowText has already paid the round, so GameConfig::Gold is taken off the claim. If that were
  // 60, a claim of 240 would add 180.
  SaveData::Instance().coin += xGold - GameConfig::Gold;
  engine::GameObject* claim = getCoinBtnObj.Get();
  SetChildActive(claim, "off", true);
  SetChildActive(claim, "adIcon", false);
  SetChildActive(claim, "coinIcon", false);
  SetChildPosition(claim, "Text", kClaimTextClaimed);
  if (engine::GameObject* label = ChildOf(claim, "Text"))
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText("CLAIMED");
  CountUp(Gold_txt.Get(), xGold);
  GameBus::PostNotification(GameEvent::HideGameOverInter, this);
  // Posted after the coins are added, so that this panel's own listener draws the new balance.
  DataBus::PostNotification(DataEvent::DataRefresh, this);
  Save();
}

// --- The buttons. ---

void GameOverPanelUI::onNextBtn() {
  // Tested before the ad, so that a player who can't load the next song sees the offline panel
  // instead of an ad.
  if (const SongPtr& next = GameManager::Instance().nextSong; next && OfflineFor(*next)) return;
  // Leaving the tutorial, the kept song becomes the one marked as first after it. OnPlay then
  // unlocks that song, as it skips tutorial ones.
  if (SongData && IsTutorial(SongData->SongID))
    for (const auto& [id, song] : DataManager::SongDataList)
      if (SongRules::OfId(id).Has(SongTrait::FirstAfterTutorial)) SongData = song;
  if (engine::Button* button = adButton_Next.Get()) button->interactable = false;
  StartRoutine(DelayToInvoke::DelayToInvokeDo(
      [this] {
        if (engine::Button* button = adButton_Next.Get()) button->interactable = true;
      },
      kButtonLockSeconds));
  const engine::Weak<GameOverPanelUI> self(this);
  // Both ad arguments are ignored: the next song opens whether or not an ad was shown.
  AdController::Instance().ShowInterstitialAd([self](bool, AdType) {
    GameOverPanelUI* panel = self.Get();
    if (!panel) return;
    GameManager& game = GameManager::Instance();
    PlayEffect("unlock_song");
    const SongPtr next = game.nextSong;
    if (next) {
      // Creates the saved record if the song has none yet.
      SongInfo& info = SaveData::Instance().songInfo[next->SongID];
      info.isUnlock = true;
      info.isPlay = true;
    }
    panel->OnClikPlay(next);
    GameBus::PostNotification(GameEvent::HideGameOverInter, panel);
    game.curSong = next;
    Save();
    DataBus::PostNotification(DataEvent::DataRefresh, panel);
  });
}

void GameOverPanelUI::AgainGameBtn() { OnClikPlay(SongData); }

// Not a plain test: when it returns true it has also opened the offline panel. The file check runs
// only while the device is marked offline.
bool GameOverPanelUI::OfflineFor(const game::SongData& song) {
  if (!engine::Settings::GetBool("offline") || !NeedsNetwork(song)) return false;
  PanelRequests::ShowPanel(UIType::OffNetPanel, false);
  return true;
}

void GameOverPanelUI::OnClikPlay(SongPtr song) {
  if (!song) return;
  if (OfflineFor(*song)) return;
  PlayEffect("menuConfirm");
  if (AudioManager* audio = AudioManager::Instance) audio->StopBGM();
  // The routine holds its own shared pointer, so the song stays alive through the delay even if
  // SongData or nextSong changes.
  StartRoutine(DelayToInvoke::DelayToInvokeDo([this, song] { OnPlay(song); }, kPlayDelaySeconds));
}

void GameOverPanelUI::OnPlay(SongPtr song) {
  if (!song) return;
  OurGameAnalysis::Event("song_" + song->SongName, "play");
  SaveData& save = SaveData::Instance();
  // Marks the kept SongData, which may differ from the song about to start; a tutorial song isn't
  // recorded this way.
  if (SongData && !IsTutorial(SongData->SongID)) {
    SongInfo& info = save.songInfo[SongData->SongID];
    info.isUnlock = true;
    info.isPlay = true;
  }
  // Gives a first-time song its starting entry and leaves an existing one untouched.
  if (!save.songDiff.contains(song->SongID)) save.songDiff[song->SongID] = SongDiff{0};
  LoadScene* flow = LoadScene::Instance();
  if (!flow) return engine::Log::Warning("GameOverPanel: no scene flow to start \"" + song->SongName + "\"");
  // The callback captures the song alone, so it doesn't depend on this panel surviving the scene
  // change. Old bundles are unloaded before the new song's assets load, and InitGame comes last
  // because it starts from those assets.
  flow->LoadGameScene(song, [song] {
    DataManager::ABUnload();
    DataManager::ABLoadAssets(*song);
    if (PlayController* controller = PlayController::instance) controller->InitGame(song);
  });
}

void GameOverPanelUI::onCoinShopBtn() { PanelRequests::ShowPanel(UIType::COINSHOP, true); }

void GameOverPanelUI::GoToMain() {
  // Read before the scene change, because disabling this panel posts HideGameOverInter, the event
  // whose listener sets the flag.
  const bool hidden = isHideInter;
  PlayEffect("menuClick");
  if (LoadScene* flow = LoadScene::Instance()) flow->LoadMainScene();
  if (!hidden) DataBus::PostNotification(DataEvent::DataRefresh, this);
}

// --- Helpers. ---

void GameOverPanelUI::StopTimer(engine::RoutineHandle& handle) {
  // Only a running routine is stopped, but the handle is cleared either way, so a finished or
  // never started timer can be passed in.
  if (engine::Routines::IsRunning(handle)) StopRoutine(handle);
  handle = {};
}

// A missing parent or child is skipped silently, so prefabs without one of these icons still work.
void GameOverPanelUI::SetChildActive(engine::GameObject* parent, std::string_view child, bool active) {
  if (engine::GameObject* found = ChildOf(parent, child)) found->SetActive(active);
}

void GameOverPanelUI::SetChildPosition(engine::GameObject* parent, std::string_view child, engine::Vec2 position) {
  if (engine::GameObject* found = ChildOf(parent, child))
    if (auto* place = found->GetComponent<engine::RectTransform>()) place->SetAnchoredPosition(position);
}

}  // namespace game
