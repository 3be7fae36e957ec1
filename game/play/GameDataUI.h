#pragma once
// The in-game display and the run's scorekeeper: turns judgements into score, combo and health,
// shows the remaining song time and a progress bar with three star marks, decides when a run ends
// (the song is over, or health is gone) and posts the run's results. A GameDataUI made with the
// default constructor and never attached carries the results record of OverGame.
#include <array>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/SongData.h"

namespace game {

class NoteObj;

class GameDataUI : public engine::Component {
 public:
  // --- Parts of the display, found below its object by these paths when it is created. ---
  static constexpr const char* kTimeTextPath = "SongTime/Time_Bg/Song_time";
  static constexpr const char* kHpTextPath = "Hp/Hp_Bg/Hp_Text";
  static constexpr const char* kHeartPath = "Hp/Hp_Bg/Hp_img";
  static constexpr const char* kHeartLossPath = "Hp/Hp_Bg/Hp_Img";
  static constexpr std::array<const char*, 3> kDigitPaths = {"Combo/Combo_Num/num_0", "Combo/Combo_Num/num_1",
                                                             "Combo/Combo_Num/num_2"};
  static constexpr const char* kComboLabelPath = "Combo/Combo_Img";
  static constexpr const char* kScoreTextPath = "Score/Score_Text";
  static constexpr const char* kProgressFillPath = "GameProgress/Image/SongValue";
  static constexpr std::array<const char*, 3> kStarPaths = {"GameProgress/Image/V1", "GameProgress/Image/V2",
                                                            "GameProgress/Image/V3"};
  static constexpr const char* kHeadPath = "GameProgress/Image/SelfImg";
  static constexpr const char* kLaneButtonsPath = "Note_Btn";
  static constexpr const char* kMissMaskPath = "MissMask";
  static constexpr const char* kTriggerLinePath = "Note_Btn/TriggerLine";
  static constexpr const char* kMaskPath = "Mask";
  static constexpr const char* kPauseButtonPath = "Pause";
  static constexpr const char* kPauseOnPath = "Pause/PauseOn";
  static constexpr const char* kPauseOffPath = "Pause/PauseOff";
  static constexpr const char* kSkipPath = "Skip";

  // --- Per display. ---
  engine::Weak<engine::AudioSource> GameSong;  ///< the instrumental track: the song clock
  engine::Weak<engine::Text> GameTimeText;     ///< remaining time
  int SongMinute = 0, SongSecond = 0;          ///< whole minutes and whole seconds of the clip
  int currentMinute = 0, currentSecond = 0;    ///< remaining minutes, and seconds within the minute
  float MaxHp = 0;                             ///< health at the start of a run (the saved total)
  engine::Weak<engine::GameObject> Hp_img;     ///< the heart picture
  engine::Weak<engine::GameObject> Hp_Img;     ///< the heart's loss animation
  engine::Weak<engine::Image> Num_0, Num_1, Num_2, ComboImg;  ///< combo units, tens, hundreds, label
  engine::Weak<engine::Text> ScoreText;
  int Score_Sum = 0, Perfect_num = 0, Good_num = 0, Bad_num = 0;
  int stars = 0;                                ///< stars earned so far (0-3)
  engine::Weak<engine::Image> SongValue;        ///< the progress bar's fill
  std::array<engine::Weak<engine::GameObject>, 3> V{};  ///< star marks V1..V3 (children "incomplete", "complete")
  std::shared_ptr<game::SongData> SongData;     ///< the song of the run (from ToGame)
  engine::Weak<engine::RectTransform> Btn_Par;  ///< the lane button strip, fitted to the screen
  engine::Weak<engine::Image> MissMask, TriggerLine, Mask;  ///< miss flash, hit-line flash, effect mask
  engine::Weak<engine::GameObject> PauseOn, PauseOff;       ///< the pause button's two looks
  engine::Weak<engine::GameObject> skipobj;                 ///< the tutorial's skip control
  bool Invincible = false;  ///< a miss in the last second already cost health
  // Filled only in the results record.
  int Score_num = 0, Gold_num = 0;
  std::string Songname;

  // --- Class-wide. ---
  static inline int ID = 0;               ///< numeric id of the song shown (ChangeHead)
  static inline bool GameEnd = false;     ///< the song's end was reached or the run is over
  static inline bool NormalEnd = false;   ///< the run ended by playing the song to its end
  static inline engine::Weak<engine::Text> GameHpText;  ///< health text
  static inline float NowHp_Value = 4;    ///< current health
  static inline int Combo_num = 0;        ///< current combo
  static inline engine::Weak<engine::Image> SelfImg;    ///< the player's head on the progress bar
  static inline bool isspecial = false;   ///< health is infinite in this run
  static inline float otherValue = 0;     ///< NowHp_Value / MaxHp
  static inline int OtherScore_Sum = 0;   ///< a tally kept for the stage
  /// The development keys (F4: 3 stars, F2: 2, F3: 1, F1: none) end a run at once; off unless a
  /// developer switch turns them on, so a player cannot end a run with stars by a key.
  static inline bool DevKeys = false;
  /// Opens a pause panel of the caller's in place of the panel manager's PAUSE; PauseGameBtn calls it
  /// after posting GamePause, or asks the panel manager while it is empty.
  static inline void (*OpenPausePanel)() = nullptr;
  /// Tells the revive panel that a revive was used (set by whoever owns it).
  static inline void (*ReviveUsed)() = nullptr;

  static constexpr float kCountUpSeconds = 0.5f;
  static constexpr float kGraceSeconds = 1.0f;
  static constexpr float kResultsDelaySeconds = 1.0f;
  static constexpr std::array<float, 3> kStarMarks = {0.32f, 0.65f, 0.98f};

  /// Sets the song shown (numeric id) before a run: the tutorial (1001) and songs whose opponent
  /// is "mate" get infinite health and no health display.
  static void ChangeHead(int id);
  /// The pause button: posts GamePause, then opens the pause panel.
  void PauseGameBtn();
  /// Ends the run now: fills the results record, posts OverGame with it and sets GameEnd.
  /// Once per run: later calls before the next ToGame do nothing.
  void OverGameBtn();
  /// The record posted by the last OverGameBtn (null before); lives as long as this display.
  const GameDataUI* results() const { return results_.get(); }

  /// Remaining whole minutes and seconds of a clip `clipSeconds` long at song time `t` seconds,
  /// and whether the song counts as finished (less than a second left).
  struct Remaining {
    int minute = 0, second = 0;
    bool finished = false;
  };
  static Remaining RemainingAt(double clipSeconds, double t);

  GameDataUI() = default;
  GameDataUI(const GameDataUI&) = default;

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void FindParts();
  void OnToGame(const std::shared_ptr<game::SongData>& song);
  void OnJudged(int score, int& count);
  void OnMiss();
  void OnReviveSuccess();
  void ShowScore(int from, int to);
  void ShowCombo();
  void ShowPaused(bool paused);
  void UpdateTime(const engine::AudioSource& song);
  void UpdateHealth();
  void UpdateProgress(const engine::AudioSource& song);
  void UpdateDevKeys();
  static void MarkComplete(engine::GameObject* mark);

  std::array<std::shared_ptr<engine::Sprite>, 10> digits_{};  // "Font/num0".."Font/num9"
  std::shared_ptr<GameDataUI> results_;
  bool runOver_ = false;       // OverGameBtn ran in this run
  bool endScheduled_ = false;  // the song's end was seen and the results are on their way
  bool revivePosted_ = false;  // Revive was posted for this loss of health
  int shownMinute_ = -1, shownSecond_ = -1;
  float shownHp_ = -1, shownMaxHp_ = -1;
};

}  // namespace game
