#pragma once
// An aim sight that one finger drags sideways within a range of canvas x, and whose judgement zone
// in the game world follows it every frame. The two controls, TouchControl (lanes Left and Down)
// and TouchControl_1 (lanes Up and Right), differ only in their range and in what the left one
// also does; both share this base. The control sits on its touch area, a child of the strip that
// also holds the sight picture, so the finger and the sight are measured in the same units.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class PrefabFields;
}

namespace game {

class GameDataUI;

/// The sight's x range in the strip's local units.
struct SightRange {
  float minimum = 0;
  float maximum = 0;
};

class SightControl : public engine::Component,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler,
                     public engine::PointerUpHandler {
 public:
  /// How far the sight moves per unit the finger moves, at the default sensitivity.
  static constexpr float kGain = 1.8f;
  /// The settings' sensitivity (0..1) a fresh store reads, at which the gain is kGain.
  static constexpr float kDefaultSensitivity = 0.3f;
  /// The gain at `sensitivity`: in proportion to the value the settings show (sensitivity + 1), so
  /// 0.3 gives exactly kGain, 0 gives 1.38 and 1 gives 2.77.
  static float GainFor(float sensitivity);
  /// The gain at the saved sensitivity.
  static float Gain();
  /// Width the touch area is given at start, and what is added to its height (canvas units).
  static constexpr float kAreaWidth = 360;
  static constexpr float kAreaExtraHeight = 300;
  /// The zone's authored collider size is multiplied by CameraMult × this at start.
  static constexpr float kZoneScale = 0.45f;

  /// The sight's x after one drag step of the finger: `delta` is the previous finger x less the new
  /// one (positive when the finger moves left). Inside the range the sight follows with `gain`; a
  /// step whose unscaled move would leave the range snaps the sight to its maximum when the finger
  /// moves right and to its minimum otherwise.
  static float DragStep(float x, float delta, SightRange range, float gain = kGain);

  const SightRange range;

  // Paths read by the prefab: the sight from the control's parent, the zone, the hand hint and the
  // cameras from the scene root.
  std::string sightPath = "Sight";
  std::string zonePath;
  std::string handPath;
  std::string uiCameraPath = "UICamera";
  std::string gameCameraPath = "GameCamera";

  engine::Weak<engine::RectTransform> SightObj;      ///< the sight picture; its local x is the sight's place
  engine::Weak<engine::GameObject> BoxColliderObj;   ///< the judgement zone in the game world
  engine::Weak<engine::Camera> UICamera, GameCamera;
  engine::Weak<engine::RectTransform> Canvas;        ///< the control's parent: finger positions are read in it
  engine::Weak<engine::RectTransform> Self;          ///< the control's own touch area
  engine::Weak<engine::GameObject> Hand;             ///< the tutorial's hand hint (optional)
  float TouchPoint = 0;                              ///< finger x at the previous drag event
  bool isTouching = false;                           ///< a drag is in progress
  engine::Vec2 initPos;                              ///< where the sight is put when a drag begins
  engine::Vec2 initUISightpos;                       ///< the sight's anchored position at start
  engine::Vec3 initObjSightpos;                      ///< the sight's world position at start
  engine::Vec3 oldPos;                               ///< the sight's world position at the last drag end

  /// Puts the zone under the sight now: the sight's screen point seen through GameCamera at depth 0.
  void PlaceZone();
  /// Ends a drag as a lifted finger does: zone placed, the sight's x kept for the next drag.
  void EndTouch();
  /// Puts the sight and zone back where they were at start and forgets any drag.
  void ResetSight();

  /// Reads the paths above from a prefab's fields ("sight", "zone", "hand", "uiCamera", "gameCamera").
  void ReadPrefabFields(engine::PrefabFields& fields);

  /// Called when a finger lifts on the control while the pause panel is open; the runner (and
  /// later the pause panel) sets it. Returns true when it closed a panel.
  static inline bool (*ClosePausePanel)() = nullptr;

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

 protected:
  explicit SightControl(SightRange sightRange) : range(sightRange) {}
  SightControl(const SightControl&) = default;

  void Awake() override;
  void Start() override;
  void Update() override;

  void OnBeginDrag(const engine::PointerEvent& event) override;
  void OnDrag(const engine::PointerEvent& event) override;
  void OnEndDrag(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;

  /// The left control's extras at start and at OverGame: stop its sight's tweens.
  virtual void OnSightReset() {}

 private:
  /// The finger's x in the parent's local space; false when the point cannot be mapped.
  bool FingerX(engine::Vec2 screen, float& x) const;

  int dragPointer_ = 0;  // the finger whose drag moves the sight while isTouching
};

}  // namespace game
