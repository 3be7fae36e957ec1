#pragma once
// One entry of the song list: a row that shows either a song (art, name, badges, difficulty
// selector, best stars, and the action that fits its state: play, buy with coins or unlock by a
// rewarded ad) or a promotion slot. The result panel shows its suggestions with the same entry.
// A component on the root of the entry; it finds its parts by the fixed paths below.
#include <memory>
#include <string>

#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIScrollItem.h"

namespace engine {
class PrefabFields;
}

namespace game {

class AppIcon;

/// What a row of the song list shows.
struct SongRow {
  bool isPromo = false;
  int promoIndex = 0;  ///< 1-based, for promotion slots
  int song = 0;        ///< index into the list, for song rows
  bool operator==(const SongRow&) const = default;
};

class SongItem : public UIScrollItem {
 public:
  // Parts, found under the entry's root in Awake.
  static constexpr const char* kInfoPath = "info";
  static constexpr const char* kPromoPath = "promo";
  static constexpr const char* kBgPath = "info/bg";
  static constexpr const char* kCoverPath = "info/cover";
  static constexpr const char* kNamePath = "info/name";
  static constexpr const char* kFlagPath = "info/flag";    // children "hot", "new"
  static constexpr const char* kStarPath = "info/star";    // children "s1".."s3", each "on", "off"
  static constexpr const char* kDiffPath = "info/diff";    // the selector: "label", "left", "right"
  static constexpr const char* kDiffLabelPath = "info/diff/label";
  static constexpr const char* kBtnPath = "info/btn";      // children "free", "video", "coin", "coin/txt"

  engine::Weak<engine::Button> playBtn;
  engine::Weak<engine::Text> songNameTxt;
  engine::Weak<engine::Image> diffImg;
  engine::Weak<engine::Image> peopleImg;
  engine::Weak<engine::Image> songBgImg;
  engine::Weak<engine::GameObject> flagObj;
  engine::Weak<engine::GameObject> btnObj;
  engine::Weak<engine::GameObject> starObj;
  engine::Weak<engine::GameObject> promoObj;
  engine::Weak<engine::GameObject> infoObj;
  engine::Weak<AppIcon> appIcon;
  engine::Weak<engine::Button> adButton;

  std::shared_ptr<SongData> songData;
  SongDataList songDataList;
  int diffValue = 1;  ///< the difficulty shown: 0 easy, 1 normal, 2 hard
  bool isPromo = false;
  int promoIndex = 0;
  int index = 0;
  bool isShowAd = false;  ///< read by nothing

  /// Seconds the video button stays disabled after a press.
  static constexpr float kAdButtonSeconds = 2;

  /// Row `index` of a list of `songs` songs mixed with promotion slots: songs 0-2, promotion 1,
  /// songs 3-7, promotion 2, songs 8-12, ...; a row below 3 past the last song is promotion 1.
  /// Without promotions (the result panel) every row is its song.
  static SongRow RowOf(int index, int songs, bool withPromotions);

  /// Stores the list and shows row `index`.
  void init(int index, const SongDataList& scrollList) override;
  /// Shows row `index`: a promotion slot, or a song with its art, badges, state and background.
  void updateItem(int index) override;
  /// Difficulty label, buttons for the song's state and the entry background.
  void refreshUI();
  /// The best stars of the difficulty shown.
  void ShowStars();
  /// One difficulty down (left) or up, wrapping; saved with the song's chart name.
  void onChangeDiffBtn(bool isLeft);
  /// Buys the song with coins and starts it, or shows "Lack of coins!".
  void OnBuyBtn();
  /// Unlocks the song by a rewarded ad and starts it when the ad succeeds.
  void OnVideoBtn();
  /// Starts the song: the offline panel without a network (unless the song needs no download),
  /// else an interstitial and then OnPlay.
  void OnClikPlay();
  /// Saves the difficulty, sets the run's song and asks the scene flow to load it.
  void OnPlay();
  /// Starts the run once the game scene and the song's bundles are ready.
  void InitGame();

  /// Forgets the cover art found so far (a class-wide reset).
  static void ResetClassState();

  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowSong(SongData& song);
  void ShowArt(const SongData& song);
  void SetDiffLabel(int value);
  void Unlocked();

  engine::Weak<engine::GameObject> diffSelector_;
  std::string upperName_;
  char coinText_[16] = {};
};

}  // namespace game
