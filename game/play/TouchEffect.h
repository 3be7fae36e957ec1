#pragma once
// The four lane markers on the judgement line, spread over the stage camera's visible width and
// scaled to the screen.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Weak.h"

namespace engine {
class PrefabFields;
}  // namespace engine

namespace game {

class TouchEffect : public engine::Component {
 public:
  /// Names of the marker children, by lane (0 Left, 1 Down, 2 Up, 3 Right).
  static constexpr std::array<const char*, 4> kMarkerNames = {"Note_Left", "Note_Down", "Note_Up", "Note_Right"};
  /// Lane offsets in units of marker plus gap, by lane.
  static constexpr std::array<float, 4> kLaneSteps = {-1.65f, -0.75f, 0.75f, 1.65f};

  /// The lane markers by lane; found among the children by kMarkerNames when not set.
  std::array<engine::Weak<engine::GameObject>, 4> Note;
  /// World height of a marker picture at scale 1 (pixel height / 100).
  float NoteSize = 0;
  /// The gap between markers, world units.
  float NoteWidth = 0;
  /// NoteSize / NoteWidth of the last layout.
  static inline float NoteSizemult = 0;
  /// Tutorial bands (UI rectangles at these paths from the scene root; optional).
  std::string TopTuoPath, BottomTuoPath;

  /// Local x of lane `lane`'s marker for a camera `cameraWidth` world units wide and markers
  /// `noteSize` high.
  static float LaneX(int lane, float cameraWidth, float noteSize);

  /// Back to the class-wide values of a fresh game (a class-wide reset).
  static void ResetClassState();

  /// The prefab factory of the component type (its fields, see the .cpp).
  static engine::Component* FromPrefab(engine::GameObject& object, engine::PrefabFields& fields);

 protected:
  void Awake() override;
  /// Lays the markers out (after every Awake of the scene, so the screen-fit values are set).
  void Start() override;
};

}  // namespace game
