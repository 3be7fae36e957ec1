#pragma once
// One cell of the skin shop's list: a skin of one kind (0 player, 1 partner, 2 arrows, 3 sight)
// with its icon, its lock, the button that fits its state (use, buy with coins, unlock by a
// rewarded ad), the check mark of the worn skin, the frame of the previewed one, and the cover and
// spinner of a player or partner skin whose bundle is not downloaded yet. A component on the root
// of an instance of the template "UIPanel/SkinPanel/prefab/skinItem"; the panel reuses cells across
// its tabs.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

struct DownloadUnit;

/// The skin download an item started: its kind and id.
struct CurSkinItem {
  int type = 0;
  int id = 0;
  bool isDownLoad = false;
};

class SkinItem : public engine::Component {
 public:
  // Parts, by path from the item's root (the root itself is the preview button).
  static constexpr const char* kIconPath = "icon";
  static constexpr const char* kLockPath = "mask";
  static constexpr const char* kSelectPath = "select";
  static constexpr const char* kButtonsPath = "btn";  // "useBtn", "coinBtn" ("t"), "watchBtn", "nodown", "check"
  static constexpr const char* kSpinnerPath = "IconAnim";
  static constexpr const char* kDownloadMaskPath = "IconMask";

  /// Seconds the video button stays disabled after a press.
  static constexpr float kAdButtonSeconds = 2;
  /// Seconds of one turn of the download spinner.
  static constexpr float kSpinnerTurnSeconds = 3.5f;
  /// Grey of a locked sight's icon, in each colour channel.
  static constexpr float kLockedSightGrey = 105.0f / 255.0f;

  engine::Weak<engine::Image> itemImg;
  engine::Weak<engine::Image> heroImg_unlock;
  engine::Weak<engine::Image> selectImg;
  engine::Weak<engine::GameObject> btnTs;
  engine::Weak<engine::Button> adBtn;
  engine::Weak<engine::GameObject> nodownobj;
  engine::Weak<engine::GameObject> IconAnim;
  engine::Weak<engine::GameObject> IconMask;
  int id = 0;
  int typeId = 0;
  int unlockPrice = 0;
  bool isdowning = false;
  bool iconisplay = false;
  bool IsDownLoadFinshi = false;
  std::optional<CurSkinItem> LastSkinitem;

  /// The coins skin `id` of `kind` costs; 0 for the skins unlocked by a rewarded ad (and skin 0).
  static int PriceOf(int kind, int id);
  /// The skin's name in its kind's list ("1".."6" for arrows and sights); empty when out of range.
  static const std::string& NameOf(int kind, int id);
  /// Whether the player owns skin `id` of `kind`: skin 0, or one in the kind's unlock set.
  static bool Owned(int kind, int id);
  /// The worn skin of `kind` in the saved state.
  static int CurrentOf(int kind);
  /// CheckLiveRes for skin `id` of `kind`.
  static bool LiveRes(int kind, int id);

  /// Shows skin `sid` of kind `tid`.
  void init(int sid, int tid);
  /// Icon, lock, button, check mark and frame for the saved state; the download cover when the
  /// skin's pictures are not here.
  void refreshUI();
  /// Whether the skin can be shown now: arrows, sights and skin 0 always; a player or partner skin
  /// when its controllers are built in or its bundle is in the cache folder.
  bool CheckLiveRes() const;
  /// Previews the skin (changeSkin), or starts its download when its pictures are missing.
  void onPreview();
  /// Wears an owned skin (saved) and previews it.
  void onUseBtn();
  /// Buys the skin with coins, or shows "Lack of coins!".
  void onCoinBtn();
  /// Unlocks the skin by a rewarded ad; the button waits kAdButtonSeconds before the next press.
  void onWatchBtn();
  /// Starts downloading the skin's bundle, unless a download of this item is running.
  void DownClick();
  /// Marks the download and hands the bundle of `skinname` (lower case) of kind `typeName` ("hero"
  /// or "mate") to the download manager when the network is reachable.
  void DownLoadSkin(std::string_view typeName, std::string_view skinname);
  /// Queues one download unit per entry, with this item's completion and error handlers.
  void downLoadBundle(const std::vector<std::string>& names, const std::vector<std::string>& urls,
                      const std::vector<std::string>& savePaths);
  /// LastSkinitem = this item's kind and id, downloading.
  void AddCurItem();
  /// Shows the spinner turning.
  void DownAnmiStart();
  /// Stops the spinner, hides it with the download covers, and asks everyone to refresh.
  void DownAnmiEnd();
  /// Starts the download when the skin's pictures are still missing.
  void AginCheck();
  /// Shows the selection frame.
  void ShowSelect();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  /// Puts skin `id` of `kind` into its kind's unlock set, worn too when `wear`, and saves.
  static void Unlock(int kind, int id, bool wear);
  /// After an unlock of this item's skin: previews a skin whose pictures are here, else starts
  /// its download under the covers.
  void AfterUnlock(bool live);
  void OnDownloaded();
  void OnDownloadFailed();
  void ReenableAdButton(float seconds);

  std::vector<std::shared_ptr<DownloadUnit>> downloads_;
  double adReadyAt_ = 0;  ///< game time from which the video button takes presses again
};

}  // namespace game
