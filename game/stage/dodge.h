#pragma once
// A dodge prompt of the stage: the player has 1.5 s of moving notes to touch it, or goes down. A
// touch makes the player dodge and the opponent attack. While it warns, the prompt becomes
// touchable after 2 s and a touch then posts the warning.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class dodge : public engine::Component {
 public:
  static constexpr float kDodgeSeconds = 1.5f;
  static constexpr float kWarningSeconds = 2;

  engine::Weak<engine::GameObject> heroobj, otobj;  ///< the player and the opponent
  bool iswarning = false;  ///< a warning prompt
  float times = 0;         ///< s since the prompt showed (or was last touched)
  bool istouch = false;    ///< the warning prompt may be touched
  bool isclick = false;    ///< the prompt was touched

  /// The touch of the prompt.
  void OnClickBtn();
  /// The touch of a warning prompt.
  void warning();

  /// {"heroobj": path, "otobj": path, "iswarning": bool}; paths from the stage root.
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void Hide();
  std::string heroPath_, otPath_;
};

}  // namespace game
