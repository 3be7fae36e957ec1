#pragma once
// The skin shop: four tabs (player, partner, note arrows, aim sight) over a grid of SkinItem cells,
// the player and partner previewed on a small stage in the skin picked last (changeSkin), and the
// coin balance with the way to the coin shop. Loaded on its first showing and kept for the run;
// every showing opens the player tab.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ui/SkinItem.h"
#include "game/ui/UIBase.h"

namespace engine {
class PrefabFields;
}

namespace game {

class SkinPanel : public UIBase {
 public:
  // Parts, by path from the panel's root.
  static constexpr const char* kItemTemplate = "UIPanel/SkinPanel/prefab/skinItem";
  static constexpr const char* kBgImgPath = "bg/preview/bgImg";  // with a sibling "tip"
  static constexpr const char* kBgImgOtherPath = "bg/preview/bgImg_other";
  static constexpr const char* kBgPreviewPath = "bg/preview/bgPreviewObj";
  static constexpr const char* kCharacterPreviewPath =
      "bg/preview/characterPreviewObj";                   // "anim", "mateAnim", "rivalAnim"
  static constexpr const char* kTabsPath = "bg/typeBtn";  // "0".."3", each "on", "off", "icon"
  static constexpr const char* kScrollPath = "bg/skinScroll";
  static constexpr const char* kItemLayoutPath = "bg/skinScroll/Viewport/Content";  // cells "0", "1", ...
  static constexpr const char* kCoinTextPath = "bg/coin/txt";
  static constexpr const char* kCoinShopButtonPath = "bg/coin/addBtn";

  /// Tabs, as skin kinds.
  static constexpr int kTabCount = 4;

  engine::Weak<engine::Image> previewImg_Hero, previewImg_Mate, previewImg_Rival;
  engine::Weak<engine::Animator> previewAC_Hero, previewAC_Mate, previewAC_Rival;
  engine::Weak<engine::GameObject> heroObj, mateObj, rivalObj;
  engine::Weak<engine::Image> bgImg, bgImg_other;
  engine::Weak<engine::GameObject> bgPreviewObj, characterPreviewObj;
  engine::Weak<engine::RectTransform> itemLayout;
  engine::Weak<engine::Text> coinTxt;
  int currentType = 0;
  engine::Weak<engine::GameObject> typeBtnObj;
  engine::Weak<engine::ScrollRect> skinScrollTs;

  /// Preview scales: the player, the guest skin (10, drawn at a tenth of the size), the partner.
  float heroScale = 0.5f;
  float guestHeroScale = 10;
  float mateScale = 0.4f;
  /// The grid: cells per row, a cell's size, the gap between cells and the margin above the first row.
  int columns = 3;
  engine::Vec2 cellSize{240, 300};
  engine::Vec2 spacing{30, 24};
  float topMargin = 16;

  /// Shows the tab of skin kind `type`: its cells (made from the template as needed), its tab
  /// selected, and the preview of the player (kind 0) or the partner (kind 1).
  void onTypeBtn(int type);
  /// Makes the tab buttons open their kinds.
  void onTypeBtnClick();
  /// Previews the worn player and partner skins, places the opponent, shows the coins, and scrolls
  /// the list to the top.
  void initView();
  /// Opens the coin shop.
  void onCoinShopBtn();
  /// Plays "menuCancel" and hides the panel, animated.
  void onCloseClick();

  /// The cells made so far, in list order.
  const std::vector<engine::Weak<SkinItem>>& Items() const { return items_; }

  /// Reads the panel's fields and the scales and grid above ("heroScale", "guestHeroScale",
  /// "mateScale", "columns", "cellSize", "spacing", "topMargin").
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void Preview(int id);
  void ShowCoins();
  /// The cell at `index` of the list, made from the template when there is none yet.
  SkinItem* ItemAt(int index);
  void PlaceItem(SkinItem& item, int index) const;
  /// Scales the player preview for skin `skin` and sizes the previews to their pictures.
  void FitHero(int skin);
  void FitMate();

  std::vector<engine::Weak<SkinItem>> items_;
  bool awake_ = false;
};

}  // namespace game
