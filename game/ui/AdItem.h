#pragma once
// A promoted app as a card: its promotion widget with the app's name and description beside it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/Text.h"
#include "game/ui/AppIcon.h"

namespace engine {
class PrefabFields;
}

namespace game {

class AdItem : public engine::Component {
 public:
  engine::Weak<engine::Text> nameText;
  engine::Weak<engine::Text> descripText;
  engine::Weak<AppIcon> appIcon;

  /// The widget's RereshData, then the name and description of its app.
  void RereshData();
  /// Opens the app's store page through the widget.
  void LinkToAppStore();

  /// Reads "nameText", "descripText" and "appIcon" (paths from this object).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ShowTexts();
  std::string nameTextPath_, descripTextPath_, appIconPath_;
};

}  // namespace game
