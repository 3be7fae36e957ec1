#pragma once
// The grade pop-up's look: each time its object is activated it shows its picture opaque, holds it,
// fades it out and deactivates its object again.
#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class GradeEffect : public engine::Component {
 public:
  /// Picture index by grade.
  enum Grade { Miss = 0, Good = 1, Perfect = 2 };

  /// The pop-up's image (on this object; found when missing).
  engine::Weak<engine::Image> blackScreen;
  /// White and yellow pictures by grade ("Game/Grade/white/…", "Game/Grade/yellow/…").
  std::array<std::shared_ptr<engine::Sprite>, 3> WhileImg{};
  std::array<std::shared_ptr<engine::Sprite>, 3> YellowImg{};
  /// The burst shown with yellow pictures: its child images are sparks that fly out and fade
  /// (optional).
  engine::Weak<engine::GameObject> pars;
  std::string parsPath = "pars";

  static constexpr float kHoldSeconds = 0.2f;
  static constexpr float kFadeSeconds = 0.3f;
  /// How far (canvas units, x and y) and how long the burst's sparks fly.
  static constexpr engine::Vec2 kSparkReach{330, 150};
  static constexpr float kSparkSeconds = 0.45f;

  /// Plays the burst once.
  void Burst();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  void OnEnable() override;
};

}  // namespace game
