#pragma once
// A promotion cell: one of the maker's other apps, by index into the promotion list. Until a
// promotion list is on hand the cell stays the "more games" cell of its layout, and a touch opens
// the more-games panel.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class PrefabFields;
}

namespace game {

class AppIcon : public engine::Component {
 public:
  engine::Weak<engine::Text> nameText;
  engine::Weak<engine::Image> adImage;       ///< the "AD" badge
  engine::Weak<engine::Image> newIconImage;  ///< the "new" badge
  engine::Weak<engine::Image> iconImage;
  bool isDefault = true, isShowBanner = true, isInitData = true, isShowName = true, isShowGif = true,
       isShowAD = true, isShowNewIcon = true;
  bool isBanner = false;
  int index = 0;  ///< which app

  /// Fills the cell with app `appIndex` (a song-list row): the sibling "infoMask/Info" back at
  /// x = 0, the timed routines dropped, then RereshData.
  void init(int appIndex);
  /// Takes the app of `index` from the promotion list; without one the cell keeps its layout.
  void RereshData();
  /// A touch: the more-games panel while there is no app to link to.
  void LinkToAppStore();

  /// Reads "nameText", "adImage", "newIconImage", "iconImage" (paths from this object) and the flags.
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Start() override;

 private:
  std::string nameTextPath_, adImagePath_, newIconImagePath_, iconImagePath_;
};

}  // namespace game
