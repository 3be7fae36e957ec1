#pragma once
// The result panel: the run's score and hit counts counting up, the stars kept as the song's best,
// the coins earned, on a won run a moving pointer over a multiplier strip that raises the reward
// after a rewarded ad, five suggested songs, and the next, again, coin-shop and home buttons.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/SongData.h"
#include "game/ui/UIBase.h"

namespace game {

class GameDataUI;
class SaveData;
struct DateTime;

class GameOverPanelUI : public UIBase {
 public:
  // --- Parts, found below the panel by these paths. ---
  static constexpr std::string_view kSongTextPath = "bg/TopBG/Song_txt";
  static constexpr std::string_view kScoreTextPath = "bg/TopBG/Score_txt";
  static constexpr std::string_view kPerfectTextPath = "bg/TopBG/bg2/Perfect/txt";
  static constexpr std::string_view kGoodTextPath = "bg/TopBG/bg2/Good/txt";
  static constexpr std::string_view kBadTextPath = "bg/TopBG/bg2/Bad/txt";
  static constexpr std::string_view kGoldTextPath = "bg/TopBG/bg/Get_Gold/txt";
  static constexpr std::string_view kGetGoldPath = "bg/TopBG/bg/Get_Gold";
  static constexpr std::string_view kGetMoviePath = "bg/TopBG/bg/Get_Gold/Get_Movie";
  static constexpr std::string_view kBGImgPath = "bg/TopBG/bg";
  static constexpr std::string_view kStarsPath = "bg/TopBG/StartObj";
  static constexpr std::string_view kDiffPath = "bg/TopBG/diffImg";
  static constexpr std::string_view kStripPath = "bg/MoveXGold";
  static constexpr std::string_view kPointerPath = "bg/MoveXGold/track/Pointer";
  static constexpr std::string_view kGoldNumPath = "bg/MoveXGold/GoldNum";
  static constexpr std::string_view kCoinTextPath = "bg/coin/txt";
  static constexpr std::string_view kScrollPath = "bg/ScrollObj";
  static constexpr std::string_view kSongContentPath = "bg/ScrollObj/Viewport/Content";
  static constexpr std::string_view kHomeButtonPath = "bg/homebtn";
  static constexpr std::string_view kNextButtonPath = "bg/nextbtn";
  static constexpr std::string_view kAgainButtonPath = "bg/againbtn";
  static constexpr std::string_view kGetCoinButtonPath = "bg/getCoinBtn";
  static constexpr std::string_view kCoinShopButtonPath = "bg/coinShopBtn";

  // --- Layout and timing. ---
  static constexpr int kSuggestionCount = 5;
  static constexpr float kPointerStartX = -15;
  static constexpr float kPointerEndX = 565;
  static constexpr float kPointerSweepSeconds = 0.75f;
  static constexpr float kCountUpSeconds = 1;
  static constexpr float kStarsDelaySeconds = 0.3f;
  static constexpr float kInterstitialDelaySeconds = 0.3f;
  static constexpr float kHomeButtonDelaySeconds = 3;
  static constexpr float kButtonLockSeconds = 2;
  static constexpr float kPointerRestartSeconds = 1;
  static constexpr float kPlayDelaySeconds = 0.1f;
  static constexpr float kWonScrollTop = -730;
  static constexpr float kLostScrollTop = -450;

  /// The song whose run just ended; written when a run is loaded.
  static inline std::shared_ptr<game::SongData> SongData;

  engine::Weak<engine::Text> Song_txt, Score_txt, Perfect_txt, Good_txt, Bad_txt, Gold_txt;
  engine::Weak<engine::Text> coinTxt;  ///< the coin balance
  engine::Weak<engine::Text> GoldNum;  ///< the multiplier's "+N"
  int StartValue = 0;                  ///< where the count-ups start (a layout value)
  engine::Weak<engine::GameObject> nextBtnObj;     ///< children "icon" and "Text"
  engine::Weak<engine::GameObject> getCoinBtnObj;  ///< children "off", "adIcon", "coinIcon", "Text"
  engine::Weak<engine::Button> adButton_Next, adButton_coin;
  engine::Weak<engine::GameObject> homebtn;
  engine::Weak<engine::GameObject> songContent;  ///< parent of the five suggestion entries
  engine::Weak<engine::RectTransform> ScrollObj;
  engine::Weak<engine::Image> BGImg;
  engine::Weak<engine::GameObject> Get_Gold, Get_Movie, MoveXGold, Pointer, StartObj;
  engine::Weak<engine::Image> diffImg;
  engine::Weak<engine::Animator> starAnimator, resultAnimator, watchvideo;
  engine::Weak<engine::RectTransform> rect;  ///< the pointer's rectangle
  int xGold = 60;          ///< the multiplier under the pointer
  float Gold_Pos_x = 0;    ///< the pointer's x when the claim was pressed
  bool isHideInter = false;       ///< HideGameOverInter came while the panel is shown
  bool isGetCoinSuccess = false;  ///< the multiplier was claimed

  /// True once this showing's results are saved, the best stars included (they are kept a moment
  /// after the rest); false from each new showing.
  static bool resultSaved() { return resultSaved_; }

  /// Fills the panel from a results record and starts its animations.
  void ShowText(const GameDataUI& overdata);
  /// Keeps `star` as the best of the ended song's difficulty, then saves.
  void Stars(int star);
  /// The next button's lock icon and the coin balance.
  void reFreshUI();
  /// Starts (or resumes) the pointer's sweep over the multiplier strip.
  void PoninterAnmi();
  /// Sets xGold from the pointer's x and writes it to GoldNum.
  void CheckPoniterAnmi();

  void onGetCoinBtn_x3();
  void onNextBtn();
  void AgainGameBtn();
  void OnClikPlay(std::shared_ptr<game::SongData> song);
  void OnPlay(std::shared_ptr<game::SongData> song);
  void onCoinShopBtn();
  void GoToMain();

  // --- The rules, on their own. ---
  /// The multiplier under a pointer at `x`: 60, 120, 180 or 240.
  static int GoldAt(float x);
  /// The pointer's x `seconds` into a sweep from `fromX` to kPointerEndX and back.
  static float PointerXAt(float fromX, float seconds);
  /// Five hot songs around `current` in `list`: those that follow it, or near the end the last five
  /// other than it. `current` may be absent from the list (the tutorial).
  static std::vector<std::shared_ptr<game::SongData>> Suggestions(
      const std::vector<std::shared_ptr<game::SongData>>& list, const game::SongData* current);
  /// The song after `current` in `list`, the first when it is the last or not in the list.
  static std::shared_ptr<game::SongData> NextSongAfter(const std::vector<std::shared_ptr<game::SongData>>& list,
                                                       const game::SongData* current);
  /// The rating prompt may follow a result: not rated, not prompted on this day of the month, and
  /// the terms accepted.
  static bool OffersRating(const SaveData& save, const DateTime& now);
  /// The sprite name of a difficulty's label; empty for a difficulty without one.
  static std::string_view DifficultyLabel(std::string_view difficulty);
  /// Whether starting `song` needs the network: its bundles are neither built in nor cached.
  static bool NeedsNetwork(const game::SongData& song);

  /// Reads the panel's fields and "StartValue".
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);
  static void ResetClassState();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Record {
    int score = 0, perfect = 0, good = 0, bad = 0, stars = 0, gold = 0;
    std::string songName;
  };
  void FindParts();
  void ResetTexts();
  void CountUp(engine::Text* text, int to);
  void ShowStarsLater();
  void ShowWon();
  void ShowLost();
  void ShowSuggestions();
  void ClaimAnswered(bool success);
  void StopTimer(engine::RoutineHandle& handle);
  void SetChildActive(engine::GameObject* parent, std::string_view child, bool active);
  void SetChildPosition(engine::GameObject* parent, std::string_view child, engine::Vec2 position);
  bool OfflineFor(const game::SongData& song);

  Record record_;
  std::vector<std::shared_ptr<game::SongData>> suggestions_;
  std::vector<float> cellHomeX_;
  bool pointerMoving_ = false;
  float pointerFromX_ = kPointerStartX;
  float pointerSeconds_ = 0;
  engine::RoutineHandle timerA_, timerB_;
  static inline bool resultSaved_ = false;
};

}  // namespace game
