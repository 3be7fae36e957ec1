#pragma once
// Shows a grade pop-up for every judgement: white pictures, yellow ones with a burst once the combo
// reaches 29 (a miss is always white). A pop-up showing is restarted by the next judgement.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class TextEffect : public engine::Component {
 public:
  /// The pop-up object (with a GradeEffect), at this path below this object.
  std::string gradePath = "Grade";
  engine::Weak<engine::GameObject> GradeObj;

  /// Shows the pop-up of grade `grade` (GradeEffect::Grade) for combo `combo`.
  void Show(int grade, int combo);

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
};

}  // namespace game
