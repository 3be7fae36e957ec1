#pragma once
// The main menu: the coin and health balances, the player (in the chosen skin) and the opponent
// singing in turns, the category tabs and the song list. Created once and kept for the run; the
// daily-reward check and the "new songs" dot belong to its first start.
#include <array>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ui/SongScroll.h"
#include "game/ui/UIBase.h"

namespace game {

class MainPanel : public UIBase {
 public:
  // Parts, by path from the panel's root.
  static constexpr const char* kCoinTextPath = "bg/coin/txt";
  static constexpr const char* kHpTextPath = "bg/hp/txt";
  static constexpr const char* kTypeScrollPath = "TypeScroll";
  static constexpr const char* kTypeButtonsPath = "TypeScroll/Viewport/typeBtn";  // children "0".."17"
  static constexpr const char* kSongScrollPath = "SongScroll";
  static constexpr const char* kHeroPath = "role/hero";
  static constexpr const char* kEnemyPath = "role/enemy";
  static constexpr const char* kRedpointPath = "TypeScroll/Viewport/typeBtn/1/redpoint";

  /// The series key each category tab shows; tab 0 shows the whole list.
  static constexpr int kTabCount = 18;
  static constexpr std::array<std::string_view, kTabCount> kTabSeries = {
      "",        "new",  "digital", "chase", "plumber", "chapter1-7", "shadeChapter1-7", "rainbow", "kinder",
      "toybox",  "nadia", "glyph",  "smoker", "vampire", "cartoon",   "blocks",          "webslinger", "shade"};
  /// Seconds each turn of the duet lasts.
  static constexpr float kDuetSeconds = 2;

  engine::Weak<engine::Text> Coin_txt, Hp_txt;
  int currentType = 0;
  engine::Weak<SongScroll> songScroll;
  engine::Weak<engine::GameObject> typeBtnObj;
  engine::Weak<engine::ScrollRect> typeScroll;
  engine::Weak<engine::Image> heroImg, enemyImg;
  engine::Weak<engine::Animator> heroAC, enemyAC;
  int animPlayTimes = 0;
  int animId = 0;  ///< 0: the player sings, 1: the opponent
  engine::Weak<engine::GameObject> redpoint;
  /// The preview's scale (mirrored on x), and the guest skin's, whose pictures are drawn smaller.
  float heroScale = 0.3f;
  float guestHeroScale = 5.2f;

  void onSettingBtn();
  void onSkinBtn();
  void onMoreGameBtn();
  void onCoinShopBtn();
  void onHpShopBtn();
  /// Shows category `type`: its songs in the list and its tab selected.
  void onTypeBtn(int type);
  /// Press feedback of a tab: scaled to 1.2, and back to 1, in 0.2 s.
  void onTypeBtnDown(engine::GameObject* obj);
  void onTypeBtnUp(engine::GameObject* obj);
  /// The balances from the saved state.
  void ShowTxt();
  /// The player preview in the chosen skin.
  void refreshUI();
  /// One turn of the duet; it calls itself again after kDuetSeconds while the menu is active.
  void playMainAnim(int id, int playTimes);

  /// The songs tab `type` shows; null for a tab beyond the table.
  static const SongDataList* SongsOfTab(int type);

  /// Reads the panel's fields, "heroScale" and "guestHeroScale".
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void CheckDailyReward();
  void CheckNewSongList();
  engine::GameObject* Tab(int type) const;
};

}  // namespace game
