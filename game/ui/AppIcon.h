#pragma once
// A promotion widget: one of the maker's other apps from the promotion list, with its icon, its
// GIF playing under the icon (the icon fades away at intervals so the GIF shows through), its name,
// "AD" and "new" badges and, on a banner layout, its title, scrolling description and banner
// picture. A touch opens the app's store page. While the list has no app for it the widget keeps
// its layout's "more games" look and a touch opens the more-games panel.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/PromoManager.h"

namespace engine {
class PrefabFields;
struct Sprite;
}  // namespace engine

namespace game {

class AppIcon : public engine::Component {
 public:
  engine::Weak<engine::Text> nameText;
  engine::Weak<engine::Image> adImage;       ///< the "AD" badge
  engine::Weak<engine::Image> newIconImage;  ///< the "new" badge
  engine::Weak<engine::Image> iconImage;
  engine::Weak<engine::GifPlayer> gifImage;  ///< under the icon
  bool isDefault = true, isShowBanner = true, isInitData = true, isShowName = true, isShowGif = true,
       isShowAD = true, isShowNewIcon = true;
  bool isBanner = false;
  int index = 0;  ///< which app
  /// The app shown, when there is one at `index`.
  const AppData* curApp() const { return hasApp_ ? &curApp_ : nullptr; }

  /// Fills the widget with app `appIndex` (a song-list row): the sibling "infoMask/Info" back at
  /// x = 0, the icon cleared, the timed routines dropped, then RereshData.
  void init(int appIndex);
  /// Takes the app list (a default widget takes the next app handed out) and asks for the app's
  /// pictures, refreshing each part as it is ready.
  void RereshData();
  void RefreshIcon();
  void RefreshGif();
  void RefreshBanner();
  /// The icon over the GIF fades out in 0.5 s after 1.5 s and back in over 1 s after 3 s, for ever.
  void IconAction();
  /// Opens the app's store page (marking it seen); the more-games panel while there is no app.
  void LinkToAppStore();

  /// Reads "nameText", "adImage", "newIconImage", "iconImage", "gifImage" (paths from this object)
  /// and the flags.
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

  static constexpr const char* kStoreApp = "com.android.vending";

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool ValidIndex() const;
  bool Showing() const { return isActiveAndEnabled(); }
  void TakeApp();
  void ShowName();
  void ClearIcon();
  engine::Transform* Sibling(const char* path) const;
  void ScrollDescription();

  std::string nameTextPath_, adImagePath_, newIconImagePath_, iconImagePath_, gifImagePath_;
  AppData curApp_;
  bool hasApp_ = false;
  std::shared_ptr<engine::Sprite> defaultIcon_, defaultBanner_;
  std::shared_ptr<engine::Sprite> iconSprite_, bannerSprite_;  ///< the last loaded; dropped when replaced
  std::string defaultName_;
  engine::Sequence iconSequence_;
};

}  // namespace game
