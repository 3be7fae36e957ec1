/*
 * Moves an object along `forw` on each update while BigBox::ISMOVE is set; JugeForw swaps that
 * direction and, for sideways ones, turns the object about y.
 */
#include "game/stage/objmove.h"

#include "engine/assets/PrefabFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/play/BigBox.h"

namespace game {

namespace {
constexpr float kDriftSpeed = 0.5f;
constexpr float kFaceLeft = 180, kFaceRight = 0;
}  // namespace

engine::Component* objmove::FromPrefab(engine::GameObject& object, engine::PrefabFields& fields) {
  auto* move = object.AddComponent<objmove>();
  if (move) fields.Read("forw", move->forw);
  return move;
}

void objmove::Update() {
  // Scaling by the frame time keeps the drift independent of frame rate: {1, 0, 0} covers 0.5
  // units a second, and {-0.5, 0.5, 0} covers 0.25 on each axis.
  if (BigBox::ISMOVE) transform()->localPosition += forw * (engine::Time::deltaTime() * kDriftSpeed);
}

void objmove::JugeForw(int type) {
  const auto face = [this](float y) { transform()->localEulerAngles.y = y; };
  switch (type) {
    case 0: forw = {}; break;
    case 1: forw = {-1, 0, 0}; face(kFaceLeft); break;
    case 2: forw = {0, 1, 0}; break;
    case 3: forw = {1, 0, 0}; face(kFaceRight); break;
    case 4: forw = {0, -1, 0}; break;
    case 5: forw = {-0.5f, 0.5f, 0}; face(kFaceLeft); break;
    default: break;
  }
}

}  // namespace game
