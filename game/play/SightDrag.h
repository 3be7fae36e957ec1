#pragma once
// The drag a finger makes on a sight's touch area, injected as pointer input: it begins, moves and
// ends within one frame, so the drag rules carry the sight toward a canvas x. The desktop's lane
// keys and the input scripts move the sights with it.
namespace game {

enum class SightSide { Left, Right };

/// Canvas x of the four lanes' sight positions (Left, Down, Up, Right).
inline constexpr float kSightLaneX[4] = {-285, -130, 130, 290};

/// Drags the sight of `side` toward canvas x `x` (a target past an end of its range snaps there).
/// Nothing happens while the sight's control is not in the scene.
void InjectSightDrag(SightSide side, float x);

}  // namespace game
